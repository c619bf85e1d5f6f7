#!/bin/sh
# Starts a long sleep in the background, shakes hands, then waits for it.
sleep 300 &
echo '{"protocol":"zarn-hook-v1","capabilities":["annotate"],"needs":["document"],"provides":[]}'
wait
