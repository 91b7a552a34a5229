/*
 * Runs the parity desktop on the simulation, where a foreground change is one direct call.
 * Construction and destruction both reset the simulation, so only one desktop can exist at a time.
 */
#include "ParityDesktop.h"

#include <ZORDll/sim/ZORSim.h>

ParityDesktop::ParityDesktop() {
    zorsim::reset();
    m_other = zorsim::createWindow();
    m_window = zorsim::createWindow();
}

ParityDesktop::~ParityDesktop() {
    zorsim::reset();
}

HINSTANCE ParityDesktop::instance() const {
    return zorsim::instance();
}

HWND ParityDesktop::window() const {
    return m_window;
}

void ParityDesktop::giveForegroundAway() {
    zorsim::setForeground(m_other);
}

void ParityDesktop::takeForegroundBack() {
    zorsim::setForeground(m_window);
}
