# Makes tapewise_worker.js: tapewise.js and the job worker (worker.js and
# the modules it imports, joined by esbuild) as the body of one function,
# tapewiseWorker, whose source the page starts as a Worker from a Blob. A
# page opened from disk may not start a Worker from a file, nor read one,
# but it may load a script and take a function's source text. The
# function gives back what worker.js exports (jobWorker), for a benchmark
# that runs other jobs through it in a worker of its own.
#
#   cmake -DLIBRARY=tapewise.js -DWORKER=job_worker.js -DOUTPUT=tapewise_worker.js -P worker_script.cmake
file(READ "${LIBRARY}" library)
file(READ "${WORKER}" worker)
file(WRITE "${OUTPUT}" "// Made from tapewise.js and the page's worker.js when the page is built.
// eslint-disable-next-line no-unused-vars
function tapewiseWorker() {
${library}
${worker}
return jobWorker;
}
")
