MODULE TextList = List(Txt) END TextList.
