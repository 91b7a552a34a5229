# Checks for the tools the builds and tests need. As root on Debian it installs what is
# missing; elsewhere it prints the command to run and stops.

# install_or_explain PACKAGES... : installs the Debian packages, or explains how to.
install_or_explain() {
    if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null; then
        echo "==> installing: $*"
        export DEBIAN_FRONTEND=noninteractive
        apt-get update -q >/dev/null
        apt-get install -y -q "$@" >/dev/null
    else
        echo "Missing tools. Install them with:" >&2
        echo "  sudo apt-get update && sudo apt-get install -y $*" >&2
        exit 1
    fi
}

# What building the module and its tools needs.
require_build_tools() {
    local missing=()
    command -v cmake >/dev/null || missing+=(cmake)
    command -v g++ >/dev/null || missing+=(g++)
    command -v make >/dev/null || missing+=(make)
    [ ${#missing[@]} = 0 ] || install_or_explain "${missing[@]}"
}

# What the Linux builds and their tests need.
require_linux_tools() {
    require_build_tools
    local missing=()
    command -v clang++ >/dev/null || missing+=(clang)
    command -v xmllint >/dev/null || missing+=(libxml2-utils)
    command -v pkg-config >/dev/null || missing+=(pkg-config)
    command -v doxygen >/dev/null || missing+=(doxygen)
    command -v python3 >/dev/null || missing+=(python3)
    # The Python binding's tests.
    command -v pytest-3 >/dev/null || missing+=(python3-pytest)
    [ -f /usr/src/googletest/CMakeLists.txt ] || missing+=(googletest)
    # The installed GoogleTest, which the Linux archive's example host test finds.
    [ -f /usr/include/gtest/gtest.h ] || missing+=(libgtest-dev)
    [ ${#missing[@]} = 0 ] || install_or_explain "${missing[@]}"
}

# What the libFuzzer harnesses need: clang and its fuzzer runtime.
require_fuzz_tools() {
    require_linux_tools
    local runtime
    runtime="$(clang++ --print-runtime-dir)/libclang_rt.fuzzer-x86_64.a"
    [ -f "$runtime" ] || install_or_explain "libclang-rt-$(clang++ -dumpversion | cut -d. -f1)-dev"
}

require_windows_tools() {
    local missing=()
    command -v i686-w64-mingw32-g++ >/dev/null || missing+=(g++-mingw-w64-i686)
    command -v x86_64-w64-mingw32-g++ >/dev/null || missing+=(g++-mingw-w64-x86-64)
    [ -x /usr/lib/wine/wine64 ] || missing+=(wine wine64)
    [ -x /usr/lib/wine/wine ] || missing+=(wine32:i386)
    command -v Xvfb >/dev/null || missing+=(xvfb)
    command -v xdotool >/dev/null || missing+=(xdotool)
    command -v python3 >/dev/null || missing+=(python3)
    # GDB names a backtrace's frames from the mingw-w64 DLLs' debug files.
    command -v gdb >/dev/null || missing+=(gdb)
    # The MSVC-ABI builds: clang (see require_linux_tools), lld-link, the LLVM tools
    # (llvm-readobj, llvm-objcopy, llvm-symbolizer) and clang-cl for the header check.
    command -v clang++ >/dev/null || missing+=(clang)
    command -v lld-link >/dev/null || missing+=(lld)
    command -v llvm-readobj >/dev/null || missing+=(llvm)
    command -v clang-cl >/dev/null || command -v "clang-cl-$(clang++ -dumpversion 2>/dev/null | cut -d. -f1)" >/dev/null ||
        missing+=(clang-tools)
    [ ${#missing[@]} = 0 ] && return 0
    if [[ " ${missing[*]} " == *":i386 "* ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
        if [ "$(id -u)" = 0 ]; then
            dpkg --add-architecture i386
        else
            echo "32-bit Wine needs the i386 architecture: sudo dpkg --add-architecture i386" >&2
        fi
    fi
    install_or_explain "${missing[@]}"
}

# What scripts/callgrind needs besides the Linux build.
require_valgrind() {
    command -v valgrind >/dev/null || install_or_explain valgrind
}
