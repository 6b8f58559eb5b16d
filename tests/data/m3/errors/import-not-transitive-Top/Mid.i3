INTERFACE Mid;

IMPORT Thread;

TYPE Lock = Thread.Mutex;

END Mid.
