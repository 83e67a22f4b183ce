"""The registration server of enrol's tests: Python's http.server on 127.0.0.1 under timeout,
started in the background for at most a minute.

  registration_server.py start FOLDER   prints the port; the server's pid goes to FOLDER
  registration_server.py stop FOLDER    ends it
"""
import os
import signal
import socket
import subprocess
import sys
import time


def main(mode, folder):
    pidfile = os.path.join(folder, "registration-server.pid")
    if mode == "stop":
        try:
            with open(pidfile) as f:
                pid, port = (int(v) for v in f.read().split())
            os.killpg(pid, signal.SIGTERM)
        except (OSError, ValueError):
            return 0
        # Gone once its port refuses.
        for _ in range(500):
            try:
                with socket.create_connection(("127.0.0.1", port), timeout=0.2):
                    time.sleep(0.01)
            except OSError:
                break
        return 0
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        port = probe.getsockname()[1]
    server = subprocess.Popen(["timeout", "60", "/usr/bin/python3", "-m", "http.server", "--bind", "127.0.0.1", str(port)],
                              cwd=folder, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
    with open(pidfile, "w") as f:
        f.write("%d %d" % (server.pid, port))
    for _ in range(500):
        try:
            with socket.create_connection(("127.0.0.1", port), timeout=0.2):
                break
        except OSError:
            time.sleep(0.01)
    print(port)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
