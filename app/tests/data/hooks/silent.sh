#!/bin/sh
# Never writes a line.
exec sleep 300
