INTERFACE Base;

TYPE
  T = OBJECT METHODS deposit(amount: INTEGER); END;

END Base.
