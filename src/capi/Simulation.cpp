// The simulated desktop for C hosts: zorsim's controls under plain names. Built into the module
// for the simulated platform only (src/CMakeLists.txt).
#include <ZORDll/sim/ZORSim.h>
#include <ZORDll/sim/ZORSimModule.h>
#include <ZORDll/sim/zordll_sim.h>

#include "Simulation.h"

namespace zordll {

// The count is the simulation's and not one handle's, so an interface still held anywhere in it
// blocks a reset.
bool devicesOpen() {
    return zorsim::liveInterfaces() > 0;
}

int32_t resetSimulation() {
    // Tested before anything is changed, so a refused reset leaves both the desktop and the
    // release clocks as they were.
    if (devicesOpen())
        return ZORDLL_ERROR_DEVICES_OPEN;
    zorsim::reset();
    // The module's clocks of the buttons' last releases outlive the desktop.
    zorsim::resetReleaseClocks();
    return ZORDLL_OK;
}

} // namespace zordll

int32_t ZORDLL_C_CALL zordll_sim_reset(void) {
    return zordll::resetSimulation();
}

int32_t ZORDLL_C_CALL zordll_sim_instance(void** instance) {
    if (!instance)
        return ZORDLL_ERROR_ARGUMENT;
    *instance = zorsim::instance();
    return ZORDLL_OK;
}

int32_t ZORDLL_C_CALL zordll_sim_create_window(void** window) {
    if (!window)
        return ZORDLL_ERROR_ARGUMENT;
    *window = zorsim::createWindow();
    return ZORDLL_OK;
}

// Windows cross the C interface as void pointers and get their HWND type back here. The
// simulator's call reports nothing to this function, so the result is a plain success.
int32_t ZORDLL_C_CALL zordll_sim_set_foreground(void* window) {
    zorsim::setForeground(static_cast<HWND>(window));
    return ZORDLL_OK;
}

int32_t ZORDLL_C_CALL zordll_sim_set_client_origin(void* window, int32_t x, int32_t y) {
    zorsim::setClientOrigin(static_cast<HWND>(window), x, y);
    return ZORDLL_OK;
}

int32_t ZORDLL_C_CALL zordll_sim_set_cursor_pos(int32_t x, int32_t y) {
    zorsim::setCursorPos(x, y);
    return ZORDLL_OK;
}

// The value is passed on as a whole byte, unlike the scan key and mouse button setters, which
// reduce theirs to down or up.
int32_t ZORDLL_C_CALL zordll_sim_set_virtual_key(uint8_t vk, uint8_t value) {
    zorsim::setVirtualKey(vk, value);
    return ZORDLL_OK;
}

int32_t ZORDLL_C_CALL zordll_sim_set_scan_key(uint8_t code, int32_t down) {
    // Any nonzero value counts as down, so 1 and -1 both press the key.
    zorsim::setScanKey(code, down != 0);
    return ZORDLL_OK;
}

int32_t ZORDLL_C_CALL zordll_sim_set_mouse_button(uint32_t button, int32_t down) {
    // Buttons run from 0 to 7. As the number is unsigned, this one comparison also keeps the cast
    // to int below from giving a negative index.
    if (button > 7)
        return ZORDLL_ERROR_ARGUMENT;
    zorsim::setMouseButton(static_cast<int>(button), down != 0);
    return ZORDLL_OK;
}

int32_t ZORDLL_C_CALL zordll_sim_move_mouse(int32_t dx, int32_t dy) {
    zorsim::moveMouse(dx, dy);
    return ZORDLL_OK;
}

int32_t ZORDLL_C_CALL zordll_sim_turn_wheel(int32_t dz) {
    zorsim::turnWheel(dz);
    return ZORDLL_OK;
}

int32_t ZORDLL_C_CALL zordll_sim_set_tick_count(uint32_t ticks) {
    zorsim::setTickCount(ticks);
    return ZORDLL_OK;
}

int32_t ZORDLL_C_CALL zordll_sim_advance_ticks(uint32_t ticks) {
    zorsim::advanceTicks(ticks);
    return ZORDLL_OK;
}

int32_t ZORDLL_C_CALL zordll_sim_set_double_click_time(uint32_t milliseconds) {
    zorsim::setDoubleClickTime(milliseconds);
    return ZORDLL_OK;
}

int32_t ZORDLL_C_CALL zordll_sim_set_window_procedure(ZORDllSimWindowProcedure procedure,
                                                      void* context) {
    // A null procedure has to clear the setting here; wrapped in the lambda below, it would be
    // called through a null pointer at the first message.
    if (!procedure) {
        zorsim::setWindowProcedure(nullptr);
        return ZORDLL_OK;
    }
    // The lambda keeps its own copies of the procedure and the context pointer. What the context
    // points to is not copied, so the host must keep it alive for as long as the procedure is set.
    zorsim::setWindowProcedure(
        [procedure, context](HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
            procedure(context, window, msg, wParam, lParam);
        });
    return ZORDLL_OK;
}

int32_t ZORDLL_C_CALL zordll_sim_send_message(void* window, uint32_t message, uintptr_t wParam,
                                              intptr_t lParam, uint32_t time, int32_t x,
                                              int32_t y) {
    // The caller supplies the message's time and point along with its parameters, with x and y
    // joined into one POINT.
    zorsim::sendMessage(static_cast<HWND>(window), message, wParam, lParam, time, POINT{x, y});
    return ZORDLL_OK;
}
