# Makes tapewise_worker.js: tapewise.js and worker.js as the body of one
# function, tapewiseWorker, whose source the page starts as a Worker from a
# Blob. A page opened from disk may not start a Worker from a file, nor
# read one, but it may load a script and take a function's source text.
#
#   cmake -DLIBRARY=tapewise.js -DWORKER=worker.js -DOUTPUT=tapewise_worker.js -P worker_script.cmake
file(READ "${LIBRARY}" library)
file(READ "${WORKER}" worker)
file(WRITE "${OUTPUT}" "// Made from tapewise.js and worker.js when the page is built.
// eslint-disable-next-line no-unused-vars
function tapewiseWorker() {
${library}
${worker}
}
")
