"""A walk-up peer on 127.0.0.1 for netservice's tests: sends datagrams to the install program's
walk-up port from a port of its own and, when asked, waits for the answers.

  walkup_client.py send FROM TO [--replies N FILE] HEX...   each HEX one datagram's bytes
  walkup_client.py flood FROM TO COUNT PREFIX_HEX           COUNT datagrams PREFIX + "<seq>n</seq>"

Answers are written to FILE one a line, in hexadecimal; the wait for them is at most ten
seconds, so a missing answer shows as a short file rather than a hung test.
"""
import socket
import sys
import time


def bound(port):
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    s.bind(("127.0.0.1", port))
    return s


def main(argv):
    mode, source, target = argv[0], int(argv[1]), int(argv[2])
    rest = argv[3:]
    s = bound(source)
    if mode == "flood":
        count, prefix = int(rest[0]), bytes.fromhex(rest[1])
        for n in range(count):
            s.sendto(prefix + b"<seq>%d</seq>" % n, ("127.0.0.1", target))
        return 0
    replies, out = 0, None
    if rest[:1] == ["--replies"]:
        replies, out, rest = int(rest[1]), rest[2], rest[3:]
    for h in rest:
        s.sendto(bytes.fromhex(h), ("127.0.0.1", target))
    got = []
    deadline = time.monotonic() + 10
    while len(got) < replies and time.monotonic() < deadline:
        s.settimeout(max(0.01, deadline - time.monotonic()))
        try:
            data, _ = s.recvfrom(2048)
        except socket.timeout:
            break
        got.append(data.hex())
    if out:
        with open(out, "w") as f:
            f.write("".join(g + "\n" for g in got))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
