// Recursive Fibonacci. The file is the script `fib`: run from the command line (a string
// argument) it prints fib(30); called with a number it is the recursion.
if (is_string(argument0)) {
    show_debug_message(fib(30));
    exit;
}
if (argument0 < 2) return argument0;
return fib(argument0 - 1) + fib(argument0 - 2);
