// fontconfig keeps its configuration and font caches for the life of the process and frees
// them only in FcFini, which nothing may call while Pango could still use them. The leak
// checker of the sanitizer build would report those caches at exit; they are not ours.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
