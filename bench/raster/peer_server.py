# The peer side of a paired benchmark (bench_pair.h): after its jobs are made, answers "ready",
# then reads a job name a line, runs it once and answers with the CPU seconds of this whole
# process over the run (threads the library starts included); "?name" answers info[name].
import sys
import time


def serve(jobs, info=None):
    info = info or {}
    out = sys.stdout
    out.write("ready\n")
    out.flush()
    for line in sys.stdin:
        name = line.strip()
        if name.startswith("?"):
            out.write(f"{info.get(name[1:], '')}\n")
        elif name in jobs:
            t = time.process_time()
            jobs[name]()
            out.write(f"{time.process_time() - t:.9f}\n")
        else:
            out.write("unknown\n")
        out.flush()
