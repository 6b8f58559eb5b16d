INTERFACE Impl;
IMPORT Obj;
TYPE Concrete = Obj.Public BRANDED "Impl.Concrete" OBJECT METHODS more(n: INTEGER); END;
END Impl.
