INTERFACE Journal;

(* Enough update methods that the Methods enumeration must break. *)

<* STABLE UPDATE METHODS ANY *>

TYPE
  T = OBJECT
  METHODS
    appendParagraph(text: TEXT);
    removeParagraph(index: CARDINAL);
    moveParagraphUp(index: CARDINAL);
    moveParagraphDown(index: CARDINAL);
    setTitle(title: TEXT);
    setAuthor(author: TEXT);
    addKeyword(keyword: TEXT);
    clearKeywords();
    markAsPublished();
  END;

END Journal.
