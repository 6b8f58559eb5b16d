INTERFACE Rev;
IMPORT Obj, Impl;
REVEAL Obj.T = Impl.Concrete;
END Rev.
