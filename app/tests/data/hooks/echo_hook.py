#!/usr/bin/python3
# Well behaved: a handshake, then one answer per request, echoing it.
import json, os, sys

# Standard error first: once the handshake is read, the line is in the pipe.
os.write(2, b"echo hook ready\n\n")
print(json.dumps({"protocol": "zarn-hook-v1", "capabilities": ["layout"], "needs": ["text"],
                  "provides": ["labels"]}), flush=True)
for line in sys.stdin:
    print(json.dumps({"echo": json.loads(line), "raw": line}), flush=True)
