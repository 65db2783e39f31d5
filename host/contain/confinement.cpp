#include "confinement.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <linux/landlock.h>
#include <sched.h>
#include <seccomp.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>
#include <vector>

#include "host/contain/worker_process.h"

#if defined(__SANITIZE_ADDRESS__)
#define PANEL_WORKER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PANEL_WORKER_ASAN 1
#endif
#endif
#ifdef PANEL_WORKER_ASAN
// The sanitizer runtime's own interface (its header is not installed with every compiler).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                                         void (*free_hook)(const volatile void*));
#endif

// Landlock's rights of later ABIs than the system's header may know.
#ifndef LANDLOCK_ACCESS_FS_REFER
#define LANDLOCK_ACCESS_FS_REFER (1ULL << 13)
#endif
#ifndef LANDLOCK_ACCESS_FS_TRUNCATE
#define LANDLOCK_ACCESS_FS_TRUNCATE (1ULL << 14)
#endif
#ifndef LANDLOCK_ACCESS_FS_IOCTL_DEV
#define LANDLOCK_ACCESS_FS_IOCTL_DEV (1ULL << 15)
#endif

namespace panel::contain {

namespace {

constexpr size_t MemoryLimitBytes = size_t(WorkerMemoryLimit_MiB) << 20;

[[noreturn]] void out_of_memory() { _exit(OutOfMemoryStatus); }

#ifdef PANEL_WORKER_ASAN
// The sanitizer's heap stands in for the data segment (see confinement.h).
void count_allocation(const volatile void*, size_t) {
  if (__sanitizer_get_current_allocated_bytes() > MemoryLimitBytes) out_of_memory();
}
void count_release(const volatile void*) {}  // the runtime takes both hooks or neither
#endif

std::string limit_memory() {
#ifdef PANEL_WORKER_ASAN
  if (__sanitizer_install_malloc_and_free_hooks(count_allocation, count_release) == 0) return "cannot limit its memory";
#else
  const rlimit data{MemoryLimitBytes, MemoryLimitBytes};
  if (setrlimit(RLIMIT_DATA, &data) != 0) return std::string("cannot limit its memory (") + std::strerror(errno) + ")";
#endif
  // An allocation refused past the limit ends the worker as out of memory
  // rather than as whatever the module makes of it.
  std::set_new_handler(out_of_memory);
  return "";
}

std::string limit_resources() {
  const rlimit files{WorkerOpenFiles, WorkerOpenFiles}, none{0, 0};
  if (setrlimit(RLIMIT_NOFILE, &files) != 0) return std::string("cannot limit its open files (") + std::strerror(errno) + ")";
  setrlimit(RLIMIT_CORE, &none);  // a crashing gauge leaves no core file behind
  return "";
}

// A worker started by a privileged panel keeps none of its privileges: not
// to raise its limits again, nor to reach past the filter's refusals.
std::string drop_capabilities() {
  __user_cap_header_struct header{.version = _LINUX_CAPABILITY_VERSION_3, .pid = 0};
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
  if (syscall(SYS_capset, &header, data) != 0) return std::string("cannot give up its privileges (") + std::strerror(errno) + ")";
  return "";
}

// ---- Landlock

long landlock_create_ruleset(const landlock_ruleset_attr* attr, size_t size, uint32_t flags) {
  return syscall(SYS_landlock_create_ruleset, attr, size, flags);
}

// Allows `access` beneath `path` (or to the file itself); a path that does
// not exist is left out.
bool allow_path(int ruleset, const char* path, uint64_t access) {
  const int fd = open(path, O_PATH | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT || errno == ENOTDIR;
  struct stat st {};
  if (fstat(fd, &st) == 0 && !S_ISDIR(st.st_mode))
    access &= LANDLOCK_ACCESS_FS_EXECUTE | LANDLOCK_ACCESS_FS_READ_FILE;
  landlock_path_beneath_attr rule{.allowed_access = access, .parent_fd = fd};
  const bool ok = syscall(SYS_landlock_add_rule, ruleset, LANDLOCK_RULE_PATH_BENEATH, &rule, 0) == 0;
  close(fd);
  return ok;
}

std::string limit_files(const std::string& module_path, bool& limited) {
  limited = false;
  const int abi = landlock_abi();
  if (abi <= 0) return "";
  uint64_t handled = (1ULL << 13) - 1;  // every right of the first ABI: reading, writing, making, removing, executing
  if (abi >= 2) handled |= LANDLOCK_ACCESS_FS_REFER;
  if (abi >= 3) handled |= LANDLOCK_ACCESS_FS_TRUNCATE;
  if (abi >= 5) handled |= LANDLOCK_ACCESS_FS_IOCTL_DEV;
  landlock_ruleset_attr attr{};
  attr.handled_access_fs = handled;
  const int ruleset = int(landlock_create_ruleset(&attr, sizeof attr, 0));
  if (ruleset < 0) return std::string("cannot limit its file access (") + std::strerror(errno) + ")";
  constexpr uint64_t Read = LANDLOCK_ACCESS_FS_READ_FILE | LANDLOCK_ACCESS_FS_READ_DIR;
  constexpr uint64_t Load = Read | LANDLOCK_ACCESS_FS_EXECUTE;
  bool ok = allow_path(ruleset, module_path.c_str(), LANDLOCK_ACCESS_FS_READ_FILE);
  // What the dynamic loader reads for the module's own needs.
  for (const char* dir : {"/lib", "/lib64", "/usr/lib", "/usr/lib64", "/usr/local/lib"}) ok = ok && allow_path(ruleset, dir, Load);
  ok = ok && allow_path(ruleset, "/etc/ld.so.cache", Read) && allow_path(ruleset, "/etc/ld.so.preload", Read);
  if (const char* paths = std::getenv("LD_LIBRARY_PATH")) {
    std::string_view rest = paths;
    while (ok && !rest.empty()) {
      const size_t colon = rest.find(':');
      const std::string dir(rest.substr(0, colon));
      rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
      if (!dir.empty()) ok = allow_path(ruleset, dir.c_str(), Load);
    }
  }
  // The worker's own entries (the sanitizers read its memory map).
  ok = ok && allow_path(ruleset, "/proc/self", Read);
  if (!ok || prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || syscall(SYS_landlock_restrict_self, ruleset, 0) != 0) {
    const int e = errno;
    close(ruleset);
    return std::string("cannot limit its file access (") + std::strerror(e) + ")";
  }
  close(ruleset);
  limited = true;
  return "";
}

// ---- seccomp

std::string filter_system_calls() {
  scmp_filter_ctx ctx = seccomp_init(SCMP_ACT_ALLOW);
  if (!ctx) return "cannot make its system call filter";
  const uint32_t refused = SCMP_ACT_ERRNO(EPERM);
  const auto self = scmp_datum_t(getpid());
  int r = seccomp_attr_set(ctx, SCMP_FLTATR_ACT_BADARCH, SCMP_ACT_KILL_PROCESS);
  if (r == 0) r = seccomp_attr_set(ctx, SCMP_FLTATR_CTL_TSYNC, 1);
  // Signals reach only the worker itself (through tgkill, any of its threads).
  for (int call : {SCMP_SYS(kill), SCMP_SYS(tkill), SCMP_SYS(tgkill), SCMP_SYS(rt_sigqueueinfo), SCMP_SYS(rt_tgsigqueueinfo)})
    if (r == 0) r = seccomp_rule_add(ctx, refused, call, 1, SCMP_A0_32(SCMP_CMP_NE, self));
  // Limits stay as set: looking at them is allowed, changing them not.
  if (r == 0) r = seccomp_rule_add(ctx, refused, SCMP_SYS(setrlimit), 0);
  if (r == 0) r = seccomp_rule_add(ctx, refused, SCMP_SYS(prlimit64), 1, SCMP_A2_64(SCMP_CMP_NE, 0));
  // New threads, never new processes.
  if (r == 0) r = seccomp_rule_add(ctx, refused, SCMP_SYS(clone), 1, SCMP_A0_64(SCMP_CMP_MASKED_EQ, CLONE_THREAD, 0));
  // clone3's flags lie in memory the filter cannot read: said to be missing,
  // so that the C library makes its threads with clone.
  if (r == 0) r = seccomp_rule_add(ctx, SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(clone3), 0);
  for (int call : {SCMP_SYS(fork), SCMP_SYS(vfork), SCMP_SYS(execve), SCMP_SYS(execveat), SCMP_SYS(ptrace),
                   SCMP_SYS(process_vm_readv), SCMP_SYS(process_vm_writev), SCMP_SYS(pidfd_open), SCMP_SYS(pidfd_getfd),
                   SCMP_SYS(pidfd_send_signal), SCMP_SYS(socket), SCMP_SYS(socketpair), SCMP_SYS(io_uring_setup),
                   SCMP_SYS(io_uring_enter), SCMP_SYS(io_uring_register), SCMP_SYS(unshare), SCMP_SYS(setns),
                   SCMP_SYS(mount), SCMP_SYS(umount2), SCMP_SYS(pivot_root), SCMP_SYS(chroot), SCMP_SYS(init_module),
                   SCMP_SYS(finit_module), SCMP_SYS(delete_module), SCMP_SYS(kexec_load), SCMP_SYS(kexec_file_load),
                   SCMP_SYS(reboot), SCMP_SYS(bpf), SCMP_SYS(perf_event_open), SCMP_SYS(userfaultfd),
                   SCMP_SYS(keyctl), SCMP_SYS(add_key), SCMP_SYS(request_key), SCMP_SYS(open_by_handle_at),
                   SCMP_SYS(name_to_handle_at)})
    if (r == 0) r = seccomp_rule_add(ctx, refused, call, 0);
  if (r == 0) r = seccomp_load(ctx);
  seccomp_release(ctx);
  if (r != 0) return std::string("cannot filter its system calls (") + std::strerror(-r) + ")";
  return "";
}

}  // namespace

int landlock_abi() {
  const long abi = landlock_create_ruleset(nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
  return abi > 0 ? int(abi) : 0;
}

std::string confine_worker(const std::string& module_path, bool& landlock) {
  landlock = false;
  // Started in a session of its own (host/contain/worker_process.h); made so
  // here otherwise.
  if (getsid(0) != getpid() && setsid() < 0)
    return std::string("cannot have a session of its own (") + std::strerror(errno) + ")";
  std::string problem = limit_memory();
  if (problem.empty()) problem = limit_resources();
  if (problem.empty()) problem = limit_files(module_path, landlock);
  if (problem.empty()) problem = drop_capabilities();
  // Last: the filter refuses nothing the steps above need, but nothing
  // after it can loosen it.
  if (problem.empty()) problem = filter_system_calls();
  return problem;
}

}  // namespace panel::contain
