INTERFACE Jobs;

(* The names the module writes come from interfaces that no signature names
   directly: the enumeration and set types of a record's fields, the index
   and element types of a named array reached through a field, and the
   supertype of an anonymous object type. *)

IMPORT Base, Kind;

<* STABLE UPDATE METHODS submit, tag *>

TYPE
  Job = RECORD
    hint: Kind.T;
    flags: Kind.Flags;
    row: Base.Row;
  END;

  T = OBJECT
  METHODS
    submit(READONLY j: Job);
    tag(s: Base.T OBJECT z: BOOLEAN := TRUE END);
  END;

END Jobs.
