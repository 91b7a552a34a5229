# demo_arguments TOUR [ZORREPLAY-ARGUMENTS...]: prints, one a line, the arguments scripts/demo
# gives zorreplay: the user's own, with the bundled TOUR added when they name no session file.
# The values of --precision, --double-click and --svg are not session files; an option left
# without its value gets no tour either, so that zorreplay says what is missing.
demo_arguments() {
    local tour=$1 files=0 only_files=0 wanting=0 arg
    shift
    for arg in "$@"; do
        if [ "$wanting" = 1 ]; then
            wanting=0
        elif [ "$only_files" = 0 ] && [ "$arg" = -- ]; then
            only_files=1
        elif [ "$only_files" = 0 ] && [[ "$arg" == -?* ]]; then
            case "$arg" in
            --precision | --double-click | --svg) wanting=1 ;;
            esac
        else
            files=$((files + 1))
        fi
    done
    [ $# = 0 ] || printf '%s\n' "$@"
    if [ "$files" = 0 ] && [ "$wanting" = 0 ]; then
        printf '%s\n' "$tour"
    fi
}
