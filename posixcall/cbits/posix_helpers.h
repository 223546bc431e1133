/* posixcall/cbits/posix_helpers.h
 *
 * The C helper functions that posixcall exports with C linkage, for the calls whose C form does
 * not suit a direct binding: the environment pointer, the dynamic linker's special handles, the
 * clock-tick rate, directory reads that hand out their own entry buffer, and execvpe with an
 * explicit environment. A C or C++ program may call them; the directory stream and entry are
 * the C library's DIR and struct dirent, opaque here.
 *
 *   struct dirent* e = 0;
 *   while (foundry_posix_readdir(dir, &e) == 0 && e != 0) {
 *     puts(foundry_posix_d_name(e));
 *     foundry_posix_free_dirent(e);
 *   }
 */
#ifndef FOUNDRY_POSIXCALL_POSIX_HELPERS_H
#define FOUNDRY_POSIXCALL_POSIX_HELPERS_H

#ifdef __cplusplus
extern "C" {
#endif

/* The C library's open directory stream (DIR) and directory entry (struct dirent). */
typedef struct __dirstream DIR;
struct dirent;

/* The process's environ: name=value C strings ending in a null pointer. */
char** foundry_posix_get_environ(void);
/* The dynamic linker's RTLD_NEXT (every bit set) and RTLD_DEFAULT (null) handles. */
void* foundry_posix_rtld_next(void);
void* foundry_posix_rtld_default(void);
/* Does nothing and returns 0; its arguments are ignored. */
int foundry_posix_push_module(int fd, const char* module);
/* CLOCKS_PER_SEC: 1000000. */
long foundry_posix_clocks_per_second(void);
/* Reads the next entry of the stream into a fresh buffer of its own (the entry record and a
 * 256-byte name allowance) and stores it in *entry: 0 with *entry set to the entry, which the
 * caller frees with foundry_posix_free_dirent; 0 with *entry null at the end of the stream (nothing
 * left allocated); readdir_r's error number on a failed read (*entry null); -1 when entry is null
 * or the buffer cannot be allocated. errno is not set here. */
int foundry_posix_readdir(DIR* dir, struct dirent** entry);
/* The entry's name field (d_name), NUL-terminated. */
char* foundry_posix_d_name(struct dirent* entry);
/* Frees an entry that foundry_posix_readdir handed out. */
void foundry_posix_free_dirent(struct dirent* entry);
/* execvpe: runs the program found by a search of PATH with the explicit environment; returns
 * only on failure, -1 with errno set. */
int foundry_posix_execvpe(const char* name, char* const argv[], char* const envp[]);

#ifdef __cplusplus
}
#endif

#endif
