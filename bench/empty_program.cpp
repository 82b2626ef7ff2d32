// The floor for starting a run: a program that does nothing, built with the
// tool's own flags (hardening, no C++ runtime library), so that it loads
// and binds exactly what any program that needs only the C library does.
int main() { return 0; }
