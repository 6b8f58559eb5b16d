INTERFACE Word = Word(WordRep) END Word.
