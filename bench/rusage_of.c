/* Runs a command and writes the processor time and peak resident memory the kernel accounted to it:
 *   rusage_of OUT COMMAND [ARGUMENTS...]  writes "USER_MS SYSTEM_MS MAXRSS_KB EXIT_STATUS" to the file OUT
 * The command is forked from this small process, so the peak is its own, not that of a large parent
 * whose pages a child shares until it execs (a Python interpreter's, some 15 MB). */
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: rusage_of OUT COMMAND [ARGUMENTS...]\n");
        return 2;
    }
    pid_t pid = fork();
    if (pid < 0) return perror("fork"), 2;
    if (pid == 0) {
        execv(argv[2], argv + 2);
        perror(argv[2]);
        _exit(127);
    }
    int status = 0;
    struct rusage usage;
    if (wait4(pid, &status, 0, &usage) < 0) return perror("wait4"), 2;
    FILE* out = fopen(argv[1], "w");
    if (!out) return perror(argv[1]), 2;
    fprintf(out, "%.3f %.3f %ld %d\n", usage.ru_utime.tv_sec * 1e3 + usage.ru_utime.tv_usec / 1e3,
            usage.ru_stime.tv_sec * 1e3 + usage.ru_stime.tv_usec / 1e3, usage.ru_maxrss,
            WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
    fclose(out);
    return 0;
}
