// Call-sequence fuzzer: the input is read as a sequence of host actions on up to three
// devices (two of one's own and a copy), interleaved with changes to the simulated desktop
// and injected faults. CheckedHost checks every call against its reference model and the
// event invariants (order, at most seven a poll); at the end every button is let go, each
// device with a sink polls twice, and none may be left believing a button is down, in a
// chord, or holding an interface once it is gone.
#include "CheckedHost.h"
#include "FuzzInput.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

using zorcheck::CheckedHost;
using zorcheck::InitRequest;
using zorfuzz::Reader;
using zorsim::Op;
using zorsim::Target;

namespace {

// Bits 0-2 of the first byte pick the kind, and each higher bit sets a field or decides how it is
// read. With 0x18 the kind is Valid, both devices are wanted, and three more bytes give the sink,
// the manager and a small precision. With 0x60 the sink and the manager are both -1, meaning none,
// and neither takes a byte.
InitRequest readRequest(Reader& in) {
    const std::uint8_t bits = in.u8();
    InitRequest request;
    // Half of the eight entries are Valid, so failing Inits stay frequent without keeping most
    // devices from starting.
    const InitRequest::Kind kinds[] = {InitRequest::Valid,      InitRequest::Valid,
                                       InitRequest::Valid,      InitRequest::Valid,
                                       InitRequest::NullRecord, InitRequest::WrongVersion,
                                       InitRequest::NoInstance, InitRequest::NoWindow};
    request.kind = kinds[bits & 7];
    request.keyboard = (bits & 8) != 0;
    request.mouse = (bits & 16) != 0;
    request.sink = (bits & 32) ? -1 : in.u8() % CheckedHost::kSinks;
    request.kbManager = (bits & 64) ? -1 : in.u8() % CheckedHost::kSinks;
    request.precision = (bits & 128) ? in.i32() : static_cast<std::int8_t>(in.u8());
    return request;
}

// The keys and buttons DealMouse reads, and now and then any other key.
BYTE readVirtualKey(Reader& in) {
    // 240 is a multiple of 6, so the listed keys share those values evenly, 40 each: a pick of 7
    // gives 7 % 6 = 1, VK_RBUTTON. The remaining 16 values take a second byte as the key itself.
    const BYTE keys[] = {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON, VK_SHIFT, VK_CONTROL, VK_MENU};
    const std::uint8_t pick = in.u8();
    return pick < 240 ? keys[pick % 6] : in.u8();
}

void injectFault(Reader& in) {
    // The moduli below, 10, 6 and 3, are the lengths of these three arrays and must change with
    // them.
    const Op ops[] = {Op::DirectInput8Create,  Op::CreateDevice, Op::SetDataFormat,
                      Op::SetCooperativeLevel, Op::Acquire,      Op::Unacquire,
                      Op::GetDeviceState,      Op::SetProperty,  Op::GetCursorPos,
                      Op::GetKeyboardState};
    const HRESULT failures[] = {
        E_FAIL,         DIERR_INPUTLOST,   DIERR_NOTACQUIRED, DIERR_OTHERAPPHASPRIO,
        DIERR_ACQUIRED, DIERR_INVALIDPARAM};
    const Target targets[] = {Target::Any, Target::Keyboard, Target::Mouse};
    const Op op = ops[in.u8() % 10];
    // These two calls return a BOOL and belong to no device, so they fail with FALSE on
    // Target::System. They also take neither a failure byte nor a target byte from the input.
    const bool system = op == Op::GetCursorPos || op == Op::GetKeyboardState;
    const HRESULT result = system ? FALSE : failures[in.u8() % 6];
    // 0, 1 and 2 make the next one, two or three matching calls fail; 3 makes them fail for
    // practically the rest of the run.
    const std::uint8_t count = in.u8() % 4;
    zorsim::failNext(op, result, count == 3 ? INT_MAX : count + 1,
                     system ? Target::System : targets[in.u8() % 3]);
}

// One host action.
void act(CheckedHost& h, Reader& in) {
    // The number of cases sets how often an action comes up: polling has three of the 32 values
    // and virtual keys have two. Changing the modulus or renumbering cases gives saved inputs a
    // different meaning.
    switch (in.u8() % 32) {
    case 0:
    case 1:
    case 2:
        h.dealMouse(in.pick(CheckedHost::kSlots));
        break;
    case 3:
        h.gainKeyboard(in.pick(CheckedHost::kSlots));
        break;
    case 4:
        h.gainMouse(in.pick(CheckedHost::kSlots));
        break;
    case 5:
        h.gainInput(in.pick(CheckedHost::kSlots));
        break;
    case 6: {
        // The first value is read into a variable because C++ leaves the evaluation order of
        // arguments open. Two reads in one call could swap x and y between compilers, and a saved
        // input would no longer replay the same run. The other cases with several reads do
        // likewise.
        const std::int32_t x = in.i32();
        h.setCursor(x, in.i32());
        break;
    }
    case 7:
    case 8: {
        const BYTE vk = readVirtualKey(in);
        h.setVirtualKey(vk, in.u8());
        break;
    }
    case 9: {
        const BYTE code = in.u8();
        h.setScanKey(code, in.flag());
        break;
    }
    case 10:
        // Either any 32-bit turn, extremes included, or whole notches of 120, from -15360 to
        // 15240.
        h.turnWheel(in.flag() ? in.i32() : static_cast<std::int8_t>(in.u8()) * 120);
        break;
    case 11: {
        const std::int32_t dx = in.i32();
        h.moveMouse(dx, in.i32());
        break;
    }
    case 12: {
        const int button = in.u8() % 8;
        h.setMouseButton(button, in.flag());
        break;
    }
    case 13:
        // A full 32-bit step can carry the tick count past its wrap; the short one is 0 to 1020
        // ms, which can fall on either side of the double-click time that case 31 sets between 0
        // and 2040 ms.
        h.advanceTicks(in.flag() ? in.u32() : in.u8() * 4u);
        break;
    case 14:
        h.setForeground(in.flag());
        break;
    case 15:
        injectFault(in);
        break;
    case 16: {
        const int slot = in.pick(CheckedHost::kSlots);
        h.init(slot, readRequest(in));
        break;
    }
    case 17:
        h.release(in.pick(CheckedHost::kSlots));
        break;
    case 18:
        h.clear(in.pick(CheckedHost::kSlots));
        break;
    case 19:
        h.mouseAcquire(in.pick(CheckedHost::kSlots));
        break;
    case 20:
        h.mouseUnacquire(in.pick(CheckedHost::kSlots));
        break;
    case 21:
        h.keyAcquire(in.pick(CheckedHost::kSlots));
        break;
    case 22:
        h.keyUnacquire(in.pick(CheckedHost::kSlots));
        break;
    case 23: {
        const int slot = in.pick(CheckedHost::kSlots);
        h.setKeyboardLevel(slot, in.u8() & 0x1F);
        break;
    }
    case 24: {
        const int slot = in.pick(CheckedHost::kSlots);
        h.setMouseLevel(slot, in.u8() & 0x1F);
        break;
    }
    case 25: {
        const int slot = in.pick(CheckedHost::kSlots);
        h.setMouseMode(slot, in.flag());
        break;
    }
    case 26: {
        const int slot = in.pick(CheckedHost::kSlots);
        h.setPrecision(slot, in.flag() ? in.i32() : static_cast<std::int8_t>(in.u8()));
        break;
    }
    case 27: {
        const int slot = in.pick(CheckedHost::kSlots);
        if (in.flag())
            h.stopMouse(slot);
        else
            h.resumeMouse(slot);
        break;
    }
    case 28:
        h.construct(in.pick(CheckedHost::kSlots));
        break;
    case 29: {
        const int slot = in.pick(CheckedHost::kSlots);
        // Nothing keeps `from` different from `slot`, so a device may be asked to copy itself.
        const int from = in.pick(CheckedHost::kSlots);
        if (in.flag())
            h.copyConstruct(slot, from);
        else
            h.assign(slot, from);
        break;
    }
    case 30:
        h.destroy(in.pick(CheckedHost::kSlots));
        break;
    case 31:
        h.setDoubleClickTime(in.u8() * 8u);
        break;
    }
}

// libFuzzer treats the abort as a crash and keeps the input that led to it; the message goes out
// first because abort does not return.
[[noreturn]] void fail(const std::string& why) {
    std::fprintf(stderr, "%s\n", why.c_str());
    std::abort();
}

// With every button up, two polls end any chord and release every button a device saw down.
void releaseEverything(CheckedHost& h) {
    h.setStep("buttons let go");
    for (BYTE vk : {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON})
        h.setVirtualKey(vk, 0);
    // Slots without a device are skipped, and so are devices whose sink is -1, which have nowhere
    // to deliver a release. The keys must already be up before the polls here, or the model would
    // rightly still hold them down.
    for (int slot = 0; slot < CheckedHost::kSlots; ++slot) {
        if (!h.exists(slot) || h.model(slot).sink < 0)
            continue;
        h.dealMouse(slot);
        h.dealMouse(slot);
        const zorcheck::DeviceModel& m = h.model(slot);
        if (m.left || m.right || m.middle || m.chord)
            fail("device " + std::to_string(slot) + ": a press without its release");
    }
    // The action loop checks the accessors after each action; this covers the closing polls, which
    // run outside it.
    h.checkAccessors();
}

} // namespace

// libFuzzer calls this once per input, in the same process, so each run builds its own host. Slot
// 0 gets a device and an Init, possibly an invalid one, before the first action; the other slots
// are left to the actions.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Reader in(data, size);
    CheckedHost h;
    h.setStep("first Init");
    h.construct(0);
    h.init(0, readRequest(in));
    // Stops at the first failure, since later actions would run on a state that has already
    // departed from the model. The step name is set before the action so that a failure can be
    // traced to it.
    for (int action = 1; in.more() && !h.failed(); ++action) {
        h.setStep("action " + std::to_string(action));
        act(h, in);
        h.checkAccessors();
    }
    if (!h.failed())
        releaseEverything(h);
    h.setStep("end");
    // Runs after a failure too, and comes before the last failed() test so that a failure recorded
    // while finishing is also reported.
    h.finish();
    if (h.failed())
        fail(h.failure());
    return 0;
}
