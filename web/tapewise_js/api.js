  // The tapewise object: every name it offers, each bound to what the
  // files before this one make, and the module's loading started, now
  // that all of it is there. This file closes the function loader.js
  // opens.
  api.punchReadIn = punchReadIn;
  api.punchBlocks = punchBlocks;
  api.mendChecksums = mendChecksums;
  api.readProgram = readProgram;
  api.programSource = programSource;
  api.memorySource = memorySource;
  api.memoryLines = memoryLines;
  api.instruction = instruction;
  api.tapeKind = tapeKind;
  api.judgeTape = judgeTape;
  api.programFrames = programFrames;
  api.ProgramReader = ProgramReader;
  api.assemble = assemble;
  api.readMemoryListing = readMemoryListing;
  api.punchLoaderTape = punchLoaderTape;
  api.compareTapes = compareTapes;
  api.reportTape = reportTape;
  api.mergeReads = mergeReads;

  api.Encoder = Encoder;
  api.Decoder = Decoder;
  api.Lister = Lister;
  api.Unlister = Unlister;
  api.FrameReader = FrameReader;
  api.Places = Places;

  api.encode = wholeJob(Encoder);
  api.decode = wholeJob(Decoder);
  api.list = wholeJob(Lister);
  api.unlist = wholeJob(Unlister);
  api.frameMeanings = frameMeanings;
  api.textTitle = textTitle;
  api.readTextTape = readTextTape;
  api.TextTapeReader = TextTapeReader;

  api.kernels = kernels;
  api.kernel = kernel;
  api.useKernel = useKernel;

  Object.defineProperty(api, 'outputLimit', {
    enumerable: true,
    get: () => outputLimit,
    set: setOutputLimit,
  });

  api.memory = memoryUse;

  api.ready = load();
  // Whoever awaits ready sees it fail; nobody awaiting is no error.
  api.ready.catch(() => {});

  return api;
})(tapewiseModule);

if (typeof module === 'object' && module !== null && 'exports' in module) {
  module.exports = tapewise;
}
