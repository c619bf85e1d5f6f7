#!/usr/bin/python3
# Starts with an answer instead of a handshake, then numbers its answers.
import json, sys

print('  {"spans": []}\r', flush=True)
for number, _ in enumerate(sys.stdin):
    print(json.dumps({"answer": number}), flush=True)
