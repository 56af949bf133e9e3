# One line shaped: input ; expected ; style (0 when absent)
# Expected values are worked out by hand from the joining rules; each comment says why.

- ; -                                                     # empty in, empty out
0041 0042 0020 0031 0032 002E ; 0041 0042 0020 0031 0032 002E   # left to right only: unchanged
066A ; 0025                                               # a lone Arabic percent sign is substituted
06F5 ; 0035                                               # a lone Persian digit becomes ASCII
06F1 06F2 ; 06F1 06F2                                     # a longer run keeps its family
0041 00A0 0042 ; 0041 0042                                # no-break space removed
0633 0644 0627 0645 ; FEE1 FEFC FEB3                      # salam: seen initial, lam-alef final, meem isolated
0041 0042 0020 0633 0644 0627 0645 0020 0043 0044 ; 0020 0043 0044 FEE1 FEFC FEB3 0041 0042 0020   # Latin runs keep their spaces
06A9 062A 0627 0628 0020 06F1 06F2 0020 0635 0641 062D 0647 ; FEEA FEA4 FED4 FEBB 0020 06F1 06F2 0020 FE8F FE8E FE98 FB90   # digits inside Persian
0028 0633 0644 0627 0645 0029 ; 0028 FEE1 FEFC FEB3 0029  # parentheses swap so they face the text
005B 0628 005D ; 005B FE8F 005D                           # brackets swap the same way
0628 064E 062F ; FEAA 064E FE91                           # a mark does not break the joining
0628 0651 064E 062F ; FEAA 064E 0651 FE91                 # two marks on one letter come out reversed
064E 0628 ; FE8F 064E                                     # a mark at the start: beh has nothing before it
0628 064B ; 064B FE8F                                     # a mark at the end: beh has nothing after it
0628 064E 064F 0650 0651 062F ; FEAA 0651 0650 064F 064E FE91   # beh and dal join across a run of four marks
064E 064E 0628 ; FE8F 064E 064E ; 1                       # style 1 joins only the first character: beh has nothing before it
0628 064E 064E ; 064E 064E FE8F ; 2                       # style 2 joins only the last character: beh has nothing after it
0644 0627 ; FEFB                                          # lam-alef isolated
0628 0644 0627 ; FEFC FE91                                # lam-alef final
0644 0622 ; FEF5                                          # lam-alef with madda, isolated
0628 0644 0622 ; FEF6 FE91                                # lam-alef with madda, final
0644 0623 ; FEF7                                          # lam-alef with hamza above, isolated
0628 0644 0623 ; FEF8 FE91                                # lam-alef with hamza above, final
0644 0625 ; FEF9                                          # lam-alef with hamza below, isolated
0628 0644 0625 ; FEFA FE91                                # lam-alef with hamza below, final
0644 064E 0627 ; FE8E 064E FEDF                           # a mark between lam and alef leaves them unligated
0627 0653 0628 ; FE8F FE81                                # alef + madda becomes alef with madda (right-joining, isolated)
0640 0628 ; FE90 0640                                     # tatweel joins the beh after it
0628 0640 0628 ; FE90 0640 FE91                           # tatweel between two letters keeps them joined
0628 06F5 0628 ; FE8F 0035 FE8F                           # a lone digit joins nothing and is substituted
0628 200C 0628 ; FE8F 0020 FE8F                           # ZWNJ becomes a space that separates the forms
0628 200F 0628 ; FE8F 0020 FE8F                           # RLM the same
0628 200D 0628 ; FE8F 200D FE8F                           # ZWJ is an ordinary non-joining character
0628 0652 062F ; FEA9 0652 FE8F                           # sukun is not a table mark: it stands between the letters like any other
0628 000A 067E ; FB56 000A FE8F                           # a line feed is a left-to-right character
0061 002C 0062 ; 0062 060C 0061                           # a comma becomes the Arabic comma and splits the run
00AB 0633 0644 0627 0645 00BB ; 00BB FEE1 FEFC FEB3 00AB  # guillemets move but keep their code
0646 0627 0645 0647 061F ; 061F FEEA FEE3 FE8E FEE7       # question mark stays; heh before it is final
0647 ; 0647                                               # heh alone is the letter itself
0647 0628 ; FE90 FEEB                                     # heh initial
0628 0647 ; FEEA FE91                                     # heh final
0628 0647 0628 ; FE90 FEEC FE91                           # heh medial
0626 ; 0621                                               # yeh with hamza alone shows hamza
0628 0626 ; FE8A FE91                                     # yeh with hamza final
0628 06C0 ; FBA5 FE91                                     # heh with yeh above final
06C0 0628 ; FE8F FBA4                                     # heh with yeh above never joins the letter after it
0629 0628 ; FE90 FEEB                                     # teh marbuta joins after it with heh's initial form
06CC ; FBFC                                               # Farsi yeh alone
0628 06CC 0628 ; FE90 FEF4 FE91                           # Farsi yeh medial
0628 0020 0628 ; FE8F 0020 FE8F                           # the space is a one-character run
0628 0020 0020 0628 ; FE8F 0020 0020 FE8F                 # two spaces are one run
0628 ; FE90 ; 1                                           # style 1: continues a word before it
0628 ; FE91 ; 2                                           # style 2: the word goes on after it
0628 ; FE92 ; 3                                           # style 3: both
0627 ; FE8E ; 3                                           # alef cannot join the letter after it
1F600 ; 1F600                                             # an emoji stays whole
0633 0644 0627 0645 0020 1F600 ; 1F600 0020 FEE1 FEFC FEB3   # ...and moves as one character
0628 1F600 0628 ; FE8F 1F600 FE8F                         # it joins nothing
0628 1F600 1F44D 0628 ; FE8F 1F44D 1F600 FE8F             # two emoji reverse as whole characters
D83D 0628 ; FE8F D83D                                     # an unpaired half moves on its own, unchanged
