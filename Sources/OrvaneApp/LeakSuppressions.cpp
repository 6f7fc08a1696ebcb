// fontconfig keeps caches it never frees once Pango's font map has gone (the showcase export
// drops its text system before exiting): not ours to mend, and not a leak that grows.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
#endif
