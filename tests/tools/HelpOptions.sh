# help_options TOOL COMMAND: the options that "TOOL COMMAND --help" lists, one
# a line, short and long forms apart ("-o, --output OUT.png" gives -o and
# --output).
help_options() {
    "$1" "$2" --help | sed -n 's/^  \(-[^ ,]*\(, -[^ ,]*\)\?\).*/\1/p' | tr -d ',' | tr ' ' '\n'
}
