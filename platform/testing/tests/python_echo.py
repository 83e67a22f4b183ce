"""Says what it was given, as a process of its own would see it: for the Python server's test."""
import os
import subprocess
import sys

if sys.argv[1:] == ["pid"]:
    print(os.getpid())
    sys.exit(0)
# A run that saw another's globals would find this set.
if "SEEN" in globals():
    print("globals left over")
SEEN = True
print("argv", sys.argv[1:])
print("cwd", os.getcwd())
print("env", os.environ.get("M714E_ECHO", "-"))
print("stdin", sys.stdin.read().strip())
sys.stdout.flush()
subprocess.run(["/bin/echo", "child"], check=True)
sys.stderr.write("to stderr\n")
if len(sys.argv) > 1 and sys.argv[1] == "raise":
    raise RuntimeError("raised")
sys.exit(int(sys.argv[1]) if len(sys.argv) > 1 and sys.argv[1].isdigit() else 0)
