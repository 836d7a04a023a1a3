"""What the end-to-end tests know of the fixture catalogue
(tests/fixtures/e2e/list_person_all_extended_utf8.csv)."""

import os

from e2e_support import CATALOGUE, FIXTURES

# The works of the fixture catalogue by author, in catalogue order ("No").
RYUNOSUKE = [
    "004872", "000016", "000178", "000015", "043014", "003804", "000021", "043361", "000017", "000014",
    "060574", "001138", "000019", "000073", "000020", "003827", "000122", "000129", "000018",
]
SAORI = ["059016", "059393", "059502", "059722", "059022"]
TAKASHI = ["060159"]
SANTOKA = ["048234", "048235", "048236", "050413"]  # the fifth work has an http:// address
AKUTAGAWA = SAORI + TAKASHI + RYUNOSUKE
AUTHOR_OF = {
    **{no: "芥川竜之介" for no in RYUNOSUKE},
    **{no: "芥川紗織" for no in SAORI},
    **{no: "芥川多加志" for no in TAKASHI},
    **{no: "種田山頭火" for no in SANTOKA},
}
LOADED_WORKS = 45  # 16 + 5 + 1 + 19 + 4; two records are skipped by the load
FIXTURE_CATALOGUE = os.path.join(FIXTURES, CATALOGUE)
