// Leaks LeakSanitizer should not blame on us. Mesa's own reports are avoided by keeping its
// driver loaded (see KeepDriversLoaded); what remains is libdbus, which SDL opens under X and
// whose connection cache lives until the process ends.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}
#endif
