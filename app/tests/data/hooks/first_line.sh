#!/bin/sh
# Writes its argument as its first line, then waits.
printf '%s\n' "$1"
exec sleep 300
