#!/usr/bin/env bash
# One job at a time that a script waits for in the background, so that INT or TERM sent to the
# script alone is handled at once rather than when the job ends. Source it.
#   job_run CMD [ARGS...]  runs CMD and waits for it; returns its exit status
#   job_signal             TERM to the running job (to its process group, where it made one with setsid)
#   job_stop               job_signal, then waits for the job to end

JOB_PID=

job_run() {
    "$@" &
    JOB_PID=$!
    local status=0
    wait $JOB_PID || status=$?
    JOB_PID=
    return $status
}

job_signal() {
    [ -n "$JOB_PID" ] || return 0
    kill -TERM -- "-$JOB_PID" 2>/dev/null || kill -TERM "$JOB_PID" 2>/dev/null || true
}

job_stop() {
    [ -n "$JOB_PID" ] || return 0
    job_signal
    wait "$JOB_PID" 2>/dev/null || true
    JOB_PID=
}
