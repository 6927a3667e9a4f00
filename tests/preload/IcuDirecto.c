/* Loaded into every test process (LD_PRELOAD, set by tests/CMakeLists.txt).
 *
 * At its first attachment in a process, the embedded engine looks for the ICU library by trying
 * about two hundred version names (libicuuc.so.5, libicuuc.so.4_19, ... libicuuc.so.72), each
 * through the dynamic loader: every failed name maps and unmaps the loader's cache and tries
 * each library folder. That is 60 to 120 ms of every test process and of every child a crash
 * test starts and kills, and more on a loaded machine.
 *
 * Here a name of an ICU library that no library folder holds fails at once, with the loader's own
 * error; any other name goes to the loader as before. The engine ends with the same ICU library
 * it would have found. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static const char* const kCarpetas[] = {
    "/lib/x86_64-linux-gnu", "/usr/lib/x86_64-linux-gnu", "/lib64", "/usr/lib64",
    "/lib", "/usr/lib", "/usr/local/lib",
};

static int EsNombreIcu(const char* nombre) {
  return nombre && strchr(nombre, '/') == NULL && strncmp(nombre, "libicu", 6) == 0 &&
         strstr(nombre, ".so.") != NULL;
}

static int EnAlgunaCarpeta(const char* nombre) {
  char ruta[512];
  for (size_t i = 0; i < sizeof kCarpetas / sizeof kCarpetas[0]; ++i) {
    if (snprintf(ruta, sizeof ruta, "%s/%s", kCarpetas[i], nombre) >= (int)sizeof ruta) return 1;
    if (access(ruta, F_OK) == 0) return 1;
  }
  return 0;
}

typedef void* (*TDlopen)(const char*, int);
static TDlopen real_;

/* The loader's own dlopen, looked up at the first call: other libraries' start-up code may call
 * before this library's would run. Two threads that look it up at once store the same value. */
static TDlopen Real(void) {
  TDlopen f = __atomic_load_n(&real_, __ATOMIC_ACQUIRE);
  if (!f) {
    f = (TDlopen)dlsym(RTLD_NEXT, "dlopen");
    __atomic_store_n(&real_, f, __ATOMIC_RELEASE);
  }
  return f;
}

void* dlopen(const char* nombre, int modo) {
  const TDlopen real = Real();
  /* A search path set for this process may hold other libraries: then the loader decides. */
  if (EsNombreIcu(nombre) && !getenv("LD_LIBRARY_PATH") && !EnAlgunaCarpeta(nombre)) {
    char ausente[512];
    snprintf(ausente, sizeof ausente, "/nonexistent/%s", nombre);
    return real(ausente, modo);
  }
  return real(nombre, modo);
}
