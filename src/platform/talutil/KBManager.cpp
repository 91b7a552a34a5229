#include <TalUtil/KBManager.h>

#include <ZORDll/ZORPlatform.h>

#include <cstddef>
#include <cstring>
#include <type_traits>

// The input module reads the array from the object's own address.
static_assert(std::is_standard_layout<CKBManager>::value, "no virtual table, one access level");
static_assert(sizeof(CKBManager) == 256, "the object is the virtual-key array");

CKBManager::CKBManager() {
    std::memset(m_KeyState, 0, sizeof m_KeyState);
}

void CKBManager::Refresh() {
    if (!GetKeyboardState(m_KeyState))
        std::memset(m_KeyState, 0, sizeof m_KeyState);
}
