"""What the --follow tests share: reading a run's table a line at a time."""
import os
import select
import time


def read_line(stream, deadline):
    """The next line of stream, or None when it has not come by deadline
    (time.monotonic()) or the stream ended first."""
    line = b""
    while not line.endswith(b"\n"):
        ready, _, _ = select.select([stream], [], [], max(deadline - time.monotonic(), 0))
        if not ready:
            return None
        byte = os.read(stream.fileno(), 1)
        if not byte:
            return None
        line += byte
    return line.decode()
