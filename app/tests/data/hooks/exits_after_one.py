#!/usr/bin/python3
# Answers the first request, then exits without a word.
import json, sys

print(json.dumps({"protocol": "zarn-hook-v1", "capabilities": ["ocr"], "needs": ["image"],
                  "provides": ["spans"]}), flush=True)
sys.stdin.readline()
print("{}", flush=True)
