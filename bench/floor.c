/* The floor of a step's own files: creates COUNT files of SIZE bytes each in
 * the empty folder DIR (open, one write, close, as a plain program would),
 * then syncs the file system that holds them (syncfs), and prints the
 * seconds of the whole and of the sync alone: "SECONDS SYNC_SECONDS".
 *
 *   floor DIR COUNT SIZE
 *
 * bench/run.sh runs it after each step with the step's count of written files
 * and their mean size, on the data directory's file system. */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static double now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

static int fail(const char *what, const char *where) {
  fprintf(stderr, "floor: %s %s: %s\n", what, where, strerror(errno));
  return 1;
}

int main(int argc, char **argv) {
  if (argc != 4) {
    fprintf(stderr, "usage: floor DIR COUNT SIZE\n");
    return 2;
  }
  const char *dir = argv[1];
  const long count = atol(argv[2]);
  const long size = atol(argv[3]);
  if (count < 0 || size < 0) {
    fprintf(stderr, "floor: COUNT and SIZE are whole numbers of 0 or more\n");
    return 2;
  }
  char *bytes = malloc(size > 0 ? (size_t)size : 1);
  if (!bytes) return fail("cannot allocate", argv[3]);
  memset(bytes, 'x', size > 0 ? (size_t)size : 1);
  const int at = open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (at < 0) return fail("cannot open", dir);

  const double start = now();
  char name[32];
  for (long i = 0; i < count; ++i) {
    snprintf(name, sizeof name, "%08ld.dat", i);
    const int fd = openat(at, name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return fail("cannot create", name);
    for (long put = 0; put < size;) {
      const ssize_t n = write(fd, bytes + put, (size_t)(size - put));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return fail("cannot write", name);
      put += n;
    }
    if (close(fd) != 0) return fail("cannot close", name);
  }
  const double written = now();
  if (syncfs(at) != 0) return fail("cannot sync", dir);
  const double end = now();
  printf("%.3f %.3f\n", end - start, end - written);
  close(at);
  free(bytes);
  return 0;
}
