INTERFACE Assembly;
IMPORT Part;
FROM Part IMPORT T;
FROM Shape IMPORT Dims, Unit;
TYPE
  Parts = REF ARRAY OF T;
  Node = T OBJECT
    children: Parts;
    parent: Node := NIL;
  METHODS
    add(p: Part.T): CARDINAL;
  OVERRIDES
    resize := Resize;
  END;
  Scale = [1 .. Part.MaxScale];
PROCEDURE Resize(self: Part.T; READONLY d: Dims; u: Unit);
END Assembly.
