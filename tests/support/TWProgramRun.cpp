/*
 * Runs a program in a forked child with a fixed environment, its standard output and error sent to
 * two files in the scratch folder. It then waits for the child and returns the exit status with
 * both files' contents, deleting the files.
 */
#include "support/TWProgramRun.h"

#include "support/TWTestFiles.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

extern char** environ;

TWProgramRun runProgram(const std::string& program, const std::vector<std::string>& arguments,
                        const std::string& scratch, int seconds) {
    const std::string outFile = scratch + "/program.out", errFile = scratch + "/program.err";
    std::vector<std::string> environment = {
        "HOME=" + scratch + "/home", "XDG_CACHE_HOME=" + scratch + "/home/cache",
        "XDG_DATA_HOME=" + scratch + "/home/data", "PATH=/usr/bin:/bin", "LC_ALL=C"};
    // Sanitizer options are the only variables taken over from the test's own environment.
    for (char** variable = environ; *variable; ++variable)
        if (std::string(*variable).starts_with("ASAN_OPTIONS=") ||
            std::string(*variable).starts_with("UBSAN_OPTIONS="))
            environment.emplace_back(*variable);
    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());

    TWProgramRun run;
    const pid_t child = ::fork();
    if (child < 0)
        return run;
    if (child == 0) {
        const int out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        // Any failure before exec ends the child with 127, which the parent reads as an ordinary
        // exit status.
        if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0)
            ::_exit(127);
        // The pointers point into the child's own argv and environment strings, which live until
        // execve.
        std::vector<char*> args, envp;
        for (std::string& argument : argv)
            args.push_back(argument.data());
        args.push_back(nullptr);
        for (std::string& variable : environment)
            envp.push_back(variable.data());
        envp.push_back(nullptr);
        ::alarm(static_cast<unsigned>(seconds)); // kept across exec: a program that hangs dies
        ::execve(args[0], args.data(), envp.data());
        ::_exit(127);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // A child killed by the alarm, or by any other signal, gives -1; a failed fork returns that
    // same -1 with empty output.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = readFile(outFile);
    run.err = readFile(errFile);
    ::unlink(outFile.c_str());
    ::unlink(errFile.c_str());
    return run;
}
