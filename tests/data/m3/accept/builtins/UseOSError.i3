INTERFACE UseOSError;

IMPORT OSError, AtomList;

EXCEPTION Wrapped(AtomList.T);

PROCEDURE Remove(path: TEXT) RAISES {OSError.E};
PROCEDURE Retry(path: TEXT; times := 3) RAISES {OSError.E, Wrapped};

END UseOSError.
