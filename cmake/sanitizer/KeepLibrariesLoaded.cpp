// Linked into the sanitizer build's programs only. The GL driver unloads the libraries it opened
// (the DRI driver goes at eglTerminate), and LeakSanitizer then reports what they kept as coming
// from an "<unknown module>" that no suppression can name. Keeping every library mapped until the
// process ends lets the report name the driver, so the suppression file tells its leaks from ours.
extern "C" int dlclose(void*) { return 0; }
