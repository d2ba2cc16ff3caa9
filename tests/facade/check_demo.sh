#!/usr/bin/env bash
# Runs the demo as `make demo` does, on a fresh database in WORK_DIR, and checks that it ends
# well and shows the facade's answers, the demo's receivable 20240300001 saved again unchanged (its
# postings below are those of its stored value and ISS), and the audit rows of the receivables it
# saved; its printouts are read back with PDF_LAYOUT_CHECK (tests/facade/layout).
#   check_demo.sh SOURCE_DIR BUILD_DIR WORK_DIR PDF_LAYOUT_CHECK
set -euo pipefail
output="$("$1/scripts/demo" "$2" "$3")"
echo "$output"
for expected in "1.1.131" "schema version: 461" "company:        01" "(open)" \
    "01|Comércio de Papéis Araújo Ltda" '"RAZAO SOCIAL":"Distribuidora de Papéis Paraná Ltda"' \
    "open instalments:" "vencimento;emissao;valor;valorrecebido;saldo" "15/03/2024;15/01/2024;750,00;250,00;500,00" \
    "new customer:   000002 Livraria Ipê Ltda" \
    "new receivable: 20240300002 customer 45723174000110 value 1000,00" \
    "withheld: PIS 6,50 COFINS 30,00 CSLL 10,00 ISS 50,00" "service 1: 0001 1000,00" \
    "instalment 1: 01/04/2024 451,75" "instalment 2: 01/05/2024 451,75" \
    "new payable:    20240300902 supplier 12345678000190 VALOR 950,00 VALORBRUTO 1000,00" \
    "instalment 05/04/2024/1: 475,00" "instalment 05/05/2024/1: 475,00" "expense 4.02: 600,00" "expense 4.03: 350,00" \
    "20240300903 S 50.00 due 10/04/2024 supplier 000901 linked from 20240300902 S 50.00" \
    "payable settlement 1 of 20240300902 05/04/2024/1: 08/04/2024 475,00 discount 5,00 interest 2,40" \
    "posting 20240400001 P CX 475,00" "row 4.02 S 300,00" "row 4.03 S 175,00" "posting 20240400002 G CX 5,00" \
    "row 4.02 E 3,16" "row 4.03 E 1,84" "posting 20240400003 O CX 2,40" "row 4.11 S 1,52" "row 4.11 S 0,88" \
    "instalment 05/04/2024/1 paid: yes" "payable settlement cancelled on 09/04/2024: Pago em duplicidade" \
    "instalment 05/04/2024/1 settled: no, postings of April left: 0" \
    "instalment 05/05/2024/1 authorised: yes (1 of 1 approvals)" \
    "stock entry 00000000001: 10 boxes of 10 reams into centre 1" "stock issue 20240300002 deleted" \
    "new product:    0000000003 Papel couché 115 g substitution type A" "new supplier:   000904 Tintas Curitiba Ltda" \
    "new centre:     002 Eventos" "new advance:    00000000001 customer 000001 value 500,00 centre 002" \
    "00000000003 K E 500.00 CX 3.02 002 advance 00000000001" '{"CODIGO":"09007","NOME":"Campinas","UF":"SP"}' \
    "receivable 20240300001 as stored: value 3703,50 ISS 92,59 PIS 0,00 COFINS 0,00 CSLL 0,00 instalments 1203,64 1203,64 1203,63" \
    "receivable 20240300001 saved again: value 3703,50 ISS 92,59 PIS 0,00 COFINS 0,00 CSLL 0,00 instalments 1203,64 1203,64 1203,63"; do
  if ! grep -qF -- "$expected" <<<"$output"; then
    echo "missing in the demo's output: $expected"
    exit 1
  fi
done
# Every slip of the PDF carries the stored layout's barcode, read back from its page at 300 dpi.
read_back="$(sed -n '/^barcodes read from the slips:$/,/^[^ ]/{/^  /p}' <<<"$output")"
if [ "$(grep -cx '  2024030001' <<<"$read_back")" -ne 3 ]; then
  echo "the stored layout's barcode was not read back from each slip"
  exit 1
fi
# The printouts as their pages show them: no text cut by its clip or printed over another or over
# a rule. Each slip shows its typed line whole, 47 digits, standing for the code read from its bars.
if ! layout="$("$4" --texts "$3/boletos-20240300001.pdf" "$3/danfe-02-00000000001.pdf" "$3/danfs-01-00000000001.pdf")"; then
  grep -E ' page [0-9]+: (cut by its clip|over each other|over a rule): ' <<<"$layout" || echo "$layout"
  echo "a text of the demo's printouts is cut by its clip or printed over another or over a rule"
  exit 1
fi
typed="$(sed -nE 's/^.*boletos-20240300001\.pdf page [0-9]+: ([0-9]{5}\.[0-9]{5} [0-9]{5}\.[0-9]{6} [0-9]{5}\.[0-9]{6} [0-9] +[0-9]{14})$/\1/p' <<<"$layout")"
if [ "$(grep -c . <<<"$typed")" -ne 3 ]; then
  echo "the slips do not show one typed line each:"
  echo "$typed"
  exit 1
fi
while read -r line; do
  d="$(tr -dc 0-9 <<<"$line")"
  code="${d:0:4}${d:32:1}${d:33:14}${d:4:5}${d:10:10}${d:21:10}"
  if [ "${#d}" -ne 47 ] || ! grep -qx "  $code" <<<"$read_back"; then
    echo "the typed line $line is not the code of the slip's bars"
    exit 1
  fi
done <<<"$typed"
# The invoice printouts through IDanfe, and the demo NF-e's key read back from its DANFE.
for expected in "bytes written to danfe-02-00000000001.pdf" "bytes written to danfs-01-00000000001.pdf"; do
  if ! grep -qF -- "$expected" <<<"$output"; then
    echo "missing in the demo's output: $expected"
    exit 1
  fi
done
key="$(sed -n '/^key read from the DANFE:$/,/^[^ ]/{/^  /p}' <<<"$output")"
if [ "$key" != "  41240302123456000190550010000012341000012340" ]; then
  echo "the DANFE's key barcode was not read back"
  exit 1
fi
# The accounting export's part: mapped and registry accounts, and the expanded history.
for expected in "establishment 01 -> 0001" "customer 000001 (Papelaria Central Ltda) -> 1.1.2.01.0001" \
    "revenue class 3.01 (Venda de mercadorias) -> 3.1.1.01" "revenue class 3.02 (Prestação de serviços) -> 3.1.2.01" \
    "HPPROVISAOCRE history: Vr. venda a prazo ref. NF.: 004512 - Papelaria Central Ltda"; do
  if ! grep -qF -- "$expected" <<<"$output"; then
    echo "missing in the demo's output: $expected"
    exit 1
  fi
done
# The dispatch to the loopback accounting service: the save sends the receivable's posting under
# its own credential and links the returned number; the re-save deletes it first, then sends again;
# then the demo's money settlement of an instalment, its payable settlement, the ISS tax payable
# the host's payable rebuilt (its supplier has its accounting account), and its card (fee leg) and
# cheque (interest leg) settlements, each one posting.
dispatch="$(sed -n '/^accounting service after the save of the receivable 20240300001:$/,/^credentials still held: /p' <<<"$output")"
expected_dispatch="accounting service after the save of the receivable 20240300001:
  Eco
  ObtemCredencial
  IncluiLancamento 3 legs
  LiberaCredencial
  LCT_CRE 20240300001 05/03/2024 1001 0001
accounting service after the re-save of the receivable 20240300001:
  Eco
  ObtemCredencial
  ExcluiLancamento 1001
  LiberaCredencial
  Eco
  ObtemCredencial
  IncluiLancamento 3 legs
  LiberaCredencial
  LCT_CRE 20240300001 05/03/2024 1002 0001
accounting service after the settlement 20240200952/1/1 of a receivable's instalment:
  Eco
  ObtemCredencial
  IncluiLancamento 5 legs
  LiberaCredencial
  LCT_BVD 20240200952 1 1 10/04/2024 1003 0001
accounting service after the payable settlement 20240200953 08/04/2024/1/1:
  Eco
  ObtemCredencial
  IncluiLancamento 3 legs
  LiberaCredencial
  LCT_BVP 20240200953 08/04/2024 1 1 08/04/2024 1004 0001
accounting service after the ISS tax payable 20240300903:
  Eco
  ObtemCredencial
  IncluiLancamento 3 legs
  LiberaCredencial
  LCT_CPG 20240300903 05/03/2024 1005 0001
accounting service after the card settlement 20240200954/1 12/04/2024/1:
  Eco
  ObtemCredencial
  IncluiLancamento 3 legs
  LiberaCredencial
  LCT_BVC 20240200954 1 12/04/2024 1 12/04/2024 1006 0001
accounting service after the cheque settlement 20240200955/1 15/04/2024/1:
  Eco
  ObtemCredencial
  IncluiLancamento 3 legs
  LiberaCredencial
  LCT_BVH 20240200955 1 15/04/2024 1 15/04/2024 1007 0001
credentials still held: 0"
if [ "$dispatch" != "$expected_dispatch" ]; then
  echo "the demo's dispatch made other calls or link rows than expected"
  exit 1
fi
# The issued cheque paying the payable 20240300901 (with its discount posting) and the stock-account
# posting, generated directly by their sub-generators and not sent.
cheques="$(sed -n '/^postings of the issued cheques of April 2024 (unsent):$/,/^postings of the receivable /p' <<<"$output" |
  sed '$d')"
expected_cheques='postings of the issued cheques of April 2024 (unsent):
  20240408 Cheque: 000245 - Banco Itaú; NF 7781
    C 1.1.1.02 790,00
    D 2.1.1.01 790,00
  20240408 Desconto obtido - Distribuidora de Pap -  Cheque "000245"
    C 3.2.1 10,00
    D 2.1.1.01 10,00
stock-account postings (unsent):
  20240320 Entrada de papel A4 no estoque
    D 4.1.5 300,00
    C 1.1.4.01 300,00'
if [ "$cheques" != "$expected_cheques" ]; then
  echo "the demo generated other cheque or stock-account postings than expected"
  exit 1
fi
# The postings generated for the marked receivable and payable, leg by leg (side, account, value).
postings="$(sed -n '/^postings of the receivable 20240300001 (unsent):$/,$p' <<<"$output")"
expected_postings="postings of the receivable 20240300001 (unsent):
  20240305 Vr. venda a prazo ref. NF.: 004530 - Pap elaria Central Ltda
    D 1.1.2.01.0001 3610,91
    C 3.1.1.01 3703,50
    D 2.1.5.05 92,59
postings of the payable 20240300901 (unsent):
  20240308 Vr. aquisição ref. NF.: 7781 - Distribui dora de Papéis Paraná Ltda
    C 2.1.1.01 800,00
    D 4.1.1 800,00"
if [ "$postings" != "$expected_postings" ]; then
  echo "the demo generated other postings than expected"
  exit 1
fi
for expected in "revenue class 3.01 (Venda de mercadorias) -> 3.1.1.01"; do
  if ! grep -qF -- "$expected" <<<"$output"; then
    echo "missing in the demo's output: $expected"
    exit 1
  fi
done
# The balances of the reams after the entry, the issue, the transfer and the issue's deletion.
reams="$(grep -E '^(balances after|  0000000001\|)' <<<"$output" | sed -n '/^balances after the entry:$/,$p')"
expected_reams="balances after the entry:
  0000000001|1|0|1.300,00
balances after the issue:
  0000000001|1|0|1.270,00
balances after the transfer:
  0000000001|1|0|1.250,00
  0000000001|101|0|20,00
balances after the deletion:
  0000000001|1|0|1.280,00
  0000000001|101|0|20,00"
if [ "$reams" != "$expected_reams" ]; then
  echo "the demo's stock documents left other balances than expected"
  exit 1
fi
# The receivables' audit rows, as the demo printed them: one per saved record and row.
audit="$(sed -n '/^audit rows of the receivables saved:$/,/^[^ ]/{/^  /p}' <<<"$output")"
expected_audit="  CRE A 20240300001
  CRE I 20240300002
  SCR I 20240300002
  VDR I 20240300002
  VDR I 20240300002"
if [ "$audit" != "$expected_audit" ]; then
  echo "the demo's receivables left other audit rows than expected"
  exit 1
fi
# The outgoing invoice: the code after the demo's issued one, dates at midnight, its two lines.
for expected in "new invoice:    00000000002 issued 05/03/2024 leaving 06/03/2024 CFOP 5102 total 1059,00" \
    "  line 1: 0000000001 CFOP 5102 10 x 89,90" "  line 2: 0000000002 CFOP 5102 4 x 27,50"; do
  if ! grep -qF -- "$expected" <<<"$output"; then
    echo "missing in the demo's output: $expected"
    exit 1
  fi
done
# The sales order: its item's CFOP (establishment and customer in one state) and its two monthly
# replicas, coded in the order's year-month.
orders="$(sed -n '/^new order: /,/^[^ ]/p' <<<"$output" | grep -v '^company settings')"
expected_orders="new order:      00000000001 15/03/2024 customer 000001
  item 1: 0000000001 250,00 CFOP 5102 STA 0 STB 00
  replica:      20240300001 15/04/2024
    item 1: 0000000001 CFOP 5102
  replica:      20240300002 15/05/2024
    item 1: 0000000001 CFOP 5102"
if [ "$orders" != "$expected_orders" ]; then
  echo "the demo's sales order left other codes, dates or CFOP than expected"
  exit 1
fi
# The payable's audit rows: one for the record, one per instalment.
audit="$(sed -n '/^audit rows of the new payable:$/,/^[^ ]/{/^  /p}' <<<"$output")"
expected_audit="  CPG I 20240300902
  VCP I 20240300902
  VCP I 20240300902"
if [ "$audit" != "$expected_audit" ]; then
  echo "the demo's payable left other audit rows than expected"
  exit 1
fi
