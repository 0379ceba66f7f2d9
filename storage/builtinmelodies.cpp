// The program's own tunes, one ABC collection. Familiar melodies, traditional or long out of
// copyright, written by ear for this program.

#include "storage/melodies.h"

namespace melodies {

// Returns the same string on every call; the reference stays good until the program's statics are
// destroyed.
const std::string& builtInText()
{
    // Built on the first call. The text starts with a line break, and blank lines part the tunes.
    // Lengths count in units of L: with L:1/4 in 4/4, "A A G2" is 1+1+2 = 4 quarters. A pickup is
    // made up at the end: "Für Elise" opens with 2 sixteenths and closes with 4, together one 3/8
    // bar. A closing parenthesis directly followed by a double quote would end the raw string
    // early.
    static const std::string text = R"(
X:1
T:Twinkle Twinkle Little Star
C:Traditional
M:4/4
L:1/4
Q:1/4=100
K:C
C C G G | A A G2 | F F E E | D D C2 | G G F F | E E D2 |
G G F F | E E D2 | C C G G | A A G2 | F F E E | D D C2 |]

X:2
T:Mary Had a Little Lamb
C:Traditional
M:4/4
L:1/4
Q:1/4=110
K:C
E D C D | E E E2 | D D D2 | E G G2 |
E D C D | E E E E | D D E D | C4 |]

X:3
T:Frère Jacques
C:Traditional
M:4/4
L:1/4
Q:1/4=100
K:C
C D E C | C D E C | E F G2 | E F G2 |
G/A/G/F/ E C | G/A/G/F/ E C | C G, C2 | C G, C2 |]

X:4
T:Row, Row, Row Your Boat
C:Traditional
M:6/8
L:1/8
Q:3/8=66
K:C
C3 C3 | C2 D E3 | E2 D E2 F | G6 |
c c c G G G | E E E C C C | G2 F E2 D | C6 |]

X:5
T:London Bridge
C:Traditional
M:4/4
L:1/4
Q:1/4=112
K:C
G>A G F | E F G2 | D E F2 | E F G2 |
G>A G F | E F G2 | D2 G2 | E C2 z |]

X:6
T:Ode to Joy
C:Ludwig van Beethoven
M:4/4
L:1/4
Q:1/4=110
K:D
F F G A | A G F E | D D E F | F>E E2 |
F F G A | A G F E | D D E F | E>D D2 |]

X:7
T:Jingle Bells
C:James Lord Pierpont
M:4/4
L:1/4
Q:1/4=130
K:G
B B B2 | B B B2 | B d G>A | B4 |
c c c>c | c B B B/B/ | B A A B | A2 d2 |]

X:8
T:When the Saints Go Marching In
C:Traditional
M:4/4
L:1/4
Q:1/4=140
K:C
z C E F | G4 | z C E F | G4 |
z C E F | G2 E2 | C2 E2 | D4 |]

X:9
T:Amazing Grace
C:John Newton
M:3/4
L:1/4
Q:1/4=80
K:G
D | G2 B/G/ | B2 A | G2 E | D2 D |
G2 B/G/ | B2 A/B/ | d3- | d2 |]

X:10
T:Für Elise (opening)
C:Ludwig van Beethoven
M:3/8
L:1/16
Q:3/8=50
K:Am
e^d | e^d e B =d c | A2 z C E A | B2 z E ^G B | c2 z E e^d |
e^d e B =d c | A2 z C E A | B2 z E c B | A4 |]
)";
    return text;
}

} // namespace melodies
