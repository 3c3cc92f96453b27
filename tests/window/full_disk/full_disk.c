// SPDX-License-Identifier: MIT
/* A disk that is full under one folder, for the window tests: loaded with LD_PRELOAD, it makes
 * every write or reservation that would make a file below FULL_DISK_FOLDER longer fail with
 * ENOSPC, after writing what fits within the file's present length (a short write), as a
 * full disk does. Overwriting bytes a file already has still succeeds. Everything else passes
 * through untouched. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

/* Whether fd is a file below the folder; its length then goes to *size. */
static int on_full_disk(int fd, off_t *size) {
    const char *folder = getenv("FULL_DISK_FOLDER");
    if (!folder || !*folder) return 0;
    char link[64], path[4096];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    ssize_t n = readlink(link, path, sizeof path - 1);
    if (n <= 0) return 0;
    path[n] = '\0';
    size_t len = strlen(folder);
    if (strncmp(path, folder, len) != 0 || (path[len] != '/' && path[len] != '\0')) return 0;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return 0;
    *size = st.st_size;
    return 1;
}

/* How much of `count` bytes at `offset` may be written; -1 with ENOSPC when none. */
static ssize_t room(int fd, off_t offset, size_t count) {
    off_t size;
    if (count == 0 || !on_full_disk(fd, &size) || offset + (off_t)count <= size) return (ssize_t)count;
    if (offset >= size) {
        errno = ENOSPC;
        return -1;
    }
    return (ssize_t)(size - offset);
}

ssize_t write(int fd, const void *buf, size_t count) {
    static ssize_t (*real)(int, const void *, size_t);
    if (!real) real = (ssize_t (*)(int, const void *, size_t))dlsym(RTLD_NEXT, "write");
    off_t at = lseek(fd, 0, SEEK_CUR);
    if (at >= 0 && (fcntl(fd, F_GETFL) & O_APPEND)) at = lseek(fd, 0, SEEK_END);
    ssize_t allowed = at < 0 ? (ssize_t)count : room(fd, at, count);
    if (allowed < 0) return -1;
    return real(fd, buf, (size_t)allowed);
}

static ssize_t full_pwrite(const char *name, int fd, const void *buf, size_t count, off_t offset) {
    ssize_t (*real)(int, const void *, size_t, off_t) =
        (ssize_t (*)(int, const void *, size_t, off_t))dlsym(RTLD_NEXT, name);
    ssize_t allowed = room(fd, offset, count);
    if (allowed < 0) return -1;
    return real(fd, buf, (size_t)allowed, offset);
}

ssize_t pwrite(int fd, const void *buf, size_t count, off_t offset) {
    return full_pwrite("pwrite", fd, buf, count, offset);
}
ssize_t pwrite64(int fd, const void *buf, size_t count, off_t offset) {
    return full_pwrite("pwrite64", fd, buf, count, offset);
}

static int full_fallocate(const char *name, int fd, int mode, off_t offset, off_t len) {
    int (*real)(int, int, off_t, off_t) = (int (*)(int, int, off_t, off_t))dlsym(RTLD_NEXT, name);
    off_t size;
    (void)mode; /* even FALLOC_FL_KEEP_SIZE needs blocks beyond the end */
    if (on_full_disk(fd, &size) && offset + len > size) {
        errno = ENOSPC;
        return -1;
    }
    return real(fd, mode, offset, len);
}

int fallocate(int fd, int mode, off_t offset, off_t len) {
    return full_fallocate("fallocate", fd, mode, offset, len);
}
int fallocate64(int fd, int mode, off_t offset, off_t len) {
    return full_fallocate("fallocate64", fd, mode, offset, len);
}
