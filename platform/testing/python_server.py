"""One Python interpreter for a whole test program: runs each script a test asks for as
`/usr/bin/python3 <script> <args>` would, so the modules it imports (PIL, numpy, scipy,
fontTools) are loaded once a program instead of once a check.

Each request is one line on standard input, its fields separated by \\x1f:
    <cwd> <stdin file> <stdout file> <stderr file> <2>&1: "1" or ""> <environment> <script> <args...>
where an empty file name means /dev/null and the environment is NAME=VALUE pairs separated by
\\x1e. The answer is one line on the server's own standard output: the exit status.

Every run gets fresh module globals (the script runs as __main__ from its file), its own
standard streams at the descriptor level (so programs it starts write there too), the caller's
environment and folder; modules loaded from the script's own folder are dropped after it, so no
run sees another's state.
"""

import os
import runpy
import sys
import traceback

SEP = "\x1f"
ENV_SEP = "\x1e"


def open_fd(name, flags):
    return os.open(name or os.devnull, flags, 0o600)


def run(fields):
    cwd, stdin_name, stdout_name, stderr_name, merge, env, script = fields[:7]
    args = fields[7:]
    saved = [os.dup(0), os.dup(1), os.dup(2)]
    saved_cwd = os.getcwd()
    saved_path = list(sys.path)
    saved_env = dict(os.environ)
    before = set(sys.modules)
    fds = [open_fd(stdin_name, os.O_RDONLY),
           open_fd(stdout_name, os.O_WRONLY | os.O_CREAT | os.O_TRUNC)]
    fds.append(os.dup(fds[1]) if merge else open_fd(stderr_name, os.O_WRONLY | os.O_CREAT | os.O_TRUNC))
    streams = (sys.stdin, sys.stdout, sys.stderr)
    status = 0
    try:
        for i, fd in enumerate(fds):
            os.dup2(fd, i)
            os.close(fd)
        sys.stdin = open(0, "r", closefd=False)
        sys.stdout = open(1, "w", closefd=False)
        sys.stderr = open(2, "w", closefd=False)
        os.environ.clear()
        os.environ.update(kv.split("=", 1) for kv in env.split(ENV_SEP) if "=" in kv)
        os.chdir(cwd)
        sys.argv = [script] + args
        sys.path[0:0] = [os.path.dirname(os.path.abspath(script))]
        try:
            runpy.run_path(script, run_name="__main__")
        except SystemExit as e:
            if e.code is None:
                status = 0
            elif isinstance(e.code, int):
                status = e.code & 0xFF
            else:
                sys.stderr.write("%s\n" % e.code)
                status = 1
        except BaseException:
            traceback.print_exc()
            status = 1
    finally:
        for s in (sys.stdout, sys.stderr):
            try:
                s.flush()
            except Exception:
                pass
        sys.stdin, sys.stdout, sys.stderr = streams
        for i, fd in enumerate(saved):
            os.dup2(fd, i)
            os.close(fd)
        os.chdir(saved_cwd)
        sys.path[:] = saved_path
        os.environ.clear()
        os.environ.update(saved_env)
        here = os.path.dirname(os.path.abspath(script))
        for name in set(sys.modules) - before:
            path = getattr(sys.modules[name], "__file__", None) or ""
            if path.startswith(here + os.sep):
                del sys.modules[name]
    return status


def main():
    requests = os.fdopen(os.dup(0), "r")
    answers = os.fdopen(os.dup(1), "w")
    for line in requests:
        status = run(line.rstrip("\n").split(SEP))
        answers.write("%d\n" % status)
        answers.flush()


if __name__ == "__main__":
    main()
