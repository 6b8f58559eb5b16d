INTERFACE TextList = List(Txt) END TextList.
