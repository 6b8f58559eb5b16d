INTERFACE Stmts;

TYPE
  Color = {Red, Green, Blue};
  Node = REF RECORD next: Node END;
  Leaf = BRANDED REF INTEGER;

EXCEPTION Plain; WithText(TEXT);

PROCEDURE Count(n: Node): CARDINAL;
PROCEDURE Reset(VAR n: Node);

END Stmts.
