# A peer of the editor link that sends a request one byte at a time, slowly,
# and never finishes it. Writes "dropped" to the output file when the server
# closes the connection before the peer gives up (after SECONDS), else "held".
import socket, struct, sys, time

path, seconds, out = sys.argv[1], float(sys.argv[2]), sys.argv[3]
frame = struct.pack(">I", 7) + b"command" + struct.pack(">I", 100) + b"x" * 100
c = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
c.connect(path)
c.settimeout(1)
open(out + ".started", "w").close()
end = time.monotonic() + seconds
result = "held"
i = 0
while time.monotonic() < end and i < len(frame) - 1:
    try:
        c.send(frame[i:i + 1])
        i += 1
        # a closed connection reads as the end
        c.settimeout(0.25)
        if c.recv(1) == b"":
            result = "dropped"
            break
    except socket.timeout:
        pass
    except OSError:
        result = "dropped"
        break
with open(out, "w") as f:
    f.write(result)
c.close()
