#!/usr/bin/env bash
# Makes the PKI tests' certificates, keys and CRLs with openssl in the folder given: a root CA,
# an intermediate CA under it, leaves under the intermediate (good, revoked, expired, key-usage
# variants), CRLs (current ones of both CAs, a stale one past its next update), certificates
# whose names use plain, UTF-8, T.61 and multi-valued forms, a certificate with the older
# basic-constraints extension, and a pair that issue each other. Keys are only ever written
# encrypted, under the password in $PKI_FIXTURE_PASS; the leaves also as PKCS#12 files.
# Everything is SHA-256 signed and written in DER (.der, .crl) beside the PEM working files.
#   make_pki_fixtures.sh <folder>           (the password in $PKI_FIXTURE_PASS)
#   make_pki_fixtures.sh --shared <folder>  a ctest run's set: a random password in <folder>/pass
#                                            (owner-only), the fixtures in <folder>/files
set -euo pipefail
if [ "${1:-}" = --shared ]; then
  shared=${2:?usage: make_pki_fixtures.sh --shared <folder>}
  rm -rf "$shared"
  (umask 077 && mkdir -p "$shared" && od -An -N16 -tx1 /dev/urandom | tr -d ' \n' >"$shared/pass")
  PKI_FIXTURE_PASS=$(cat "$shared/pass") exec "$0" "$shared/files"
fi
out=$1
mkdir -p "$out"
cd "$out"
umask 077
[ -n "${PKI_FIXTURE_PASS+set}" ] || { echo "PKI_FIXTURE_PASS is not set" >&2; exit 1; }
pass=(-passout env:PKI_FIXTURE_PASS)
passin=(-passin env:PKI_FIXTURE_PASS)

cat >req.cnf <<'CNF'
[req]
distinguished_name = dn
string_mask = default
prompt = no
[dn]
CN = unused
[ca_ext]
basicConstraints = critical, CA:true
keyUsage = critical, keyCertSign, cRLSign, digitalSignature
subjectKeyIdentifier = hash
[sign_ext]
basicConstraints = CA:false
keyUsage = critical, digitalSignature, keyEncipherment
[nonrep_ext]
basicConstraints = CA:false
keyUsage = critical, nonRepudiation
[zero_ku_ext]
basicConstraints = CA:false
2.5.29.15 = critical, DER:03:01:00
[no_ku_ext]
basicConstraints = CA:false
[old_bc_empty_ext]
2.5.29.10 = DER:30:03:03:01:00
[old_bc_ca_ext]
2.5.29.10 = DER:30:04:03:02:01:80
[plain_ext]
CNF
sed 's/string_mask = default/string_mask = utf8only/' req.cnf >req-utf8.cnf

ca_cnf() {  # $1 folder
  mkdir -p "$1"
  : >"$1/index.txt"
  echo 1000 >"$1/serial"
  echo 1000 >"$1/crlnumber"
  cat >"$1/ca.cnf" <<CNF
[ca]
default_ca = this
[this]
dir = $PWD/$1
database = \$dir/index.txt
new_certs_dir = \$dir
serial = \$dir/serial
crlnumber = \$dir/crlnumber
default_md = sha256
policy = any
unique_subject = no
default_crl_days = 30
email_in_dn = no
[any]
commonName = supplied
organizationName = optional
organizationalUnitName = optional
countryName = optional
CNF
  cat req.cnf | sed -n '/^\[ca_ext\]/,$p' >>"$1/ca.cnf"
}

der() { openssl x509 -in "$1.pem" -outform DER -out "$1.der"; }
key() { openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:2048 -aes-256-cbc -pass env:PKI_FIXTURE_PASS -out "$1.key" 2>/dev/null; }

# Root and intermediate.
key root
openssl req -new -x509 -config req.cnf -key root.key "${passin[@]}" -subj "/C=JP/O=Corvane Test/CN=Test Root CA" \
  -sha256 -days 3650 -set_serial 0x01 -extensions ca_ext -out root.pem
der root
ca_cnf rootca
key inter
openssl req -new -config req.cnf -key inter.key "${passin[@]}" -subj "/C=JP/O=Corvane Test/CN=Test Intermediate CA" -out inter.csr
openssl x509 -req -in inter.csr -CA root.pem -CAkey root.key "${passin[@]}" -sha256 -days 3000 -set_serial 0x02 \
  -extfile req.cnf -extensions ca_ext -out inter.pem 2>/dev/null
der inter
ca_cnf interca
cat root.pem inter.pem >root-and-inter.pem

# Leaves under the intermediate, issued by its CA database so they can be revoked.
# The leaves share one key (as the named certificates do): what is under test is their
# certificates, and key generation is most of this script's time.
key leaf
leaf() {  # name subject extensions [startdate enddate]
  openssl req -new -config req.cnf -key leaf.key "${passin[@]}" -subj "$2" -out "$1.csr"
  local dates=(-days 1000)
  [ $# -ge 5 ] && dates=(-startdate "$4" -enddate "$5")
  openssl ca -batch -config interca/ca.cnf -cert inter.pem -keyfile inter.key "${passin[@]}" -in "$1.csr" \
    -extensions "$3" -preserveDN "${dates[@]}" -notext -out "$1.pem" 2>/dev/null
  der "$1"
  openssl pkcs12 -export -in "$1.pem" -inkey leaf.key "${passin[@]}" "${pass[@]}" -out "$1.p12" \
    -certpbe AES-256-CBC -keypbe AES-256-CBC -macalg sha256
}
leaf signer "/C=JP/O=Corvane Test/CN=Test Signer" sign_ext
leaf revoked "/C=JP/O=Corvane Test/CN=Revoked Signer" sign_ext
leaf expired "/C=JP/O=Corvane Test/CN=Expired Signer" sign_ext 20200101000000Z 20210101000000Z
leaf nonrep "/C=JP/O=Corvane Test/CN=Nonrepudiation Only" nonrep_ext
leaf zeroku "/C=JP/O=Corvane Test/CN=Empty Key Usage" zero_ku_ext
leaf noku "/C=JP/O=Corvane Test/CN=No Key Usage" no_ku_ext

# A second intermediate, revoked by the root, with a signer under it.
key inter2
openssl req -new -config req.cnf -key inter2.key "${passin[@]}" -subj "/C=JP/O=Corvane Test/CN=Revoked Intermediate CA" -out inter2.csr
openssl ca -batch -config rootca/ca.cnf -cert root.pem -keyfile root.key "${passin[@]}" -in inter2.csr \
  -extensions ca_ext -preserveDN -days 2000 -notext -out inter2.pem 2>/dev/null
der inter2
ca_cnf inter2ca
openssl req -new -config req.cnf -key leaf.key "${passin[@]}" -subj "/C=JP/O=Corvane Test/CN=Signer Under Revoked" -out signer2.csr
openssl ca -batch -config inter2ca/ca.cnf -cert inter2.pem -keyfile inter2.key "${passin[@]}" -in signer2.csr \
  -extensions sign_ext -preserveDN -days 1000 -notext -out signer2.pem 2>/dev/null
der signer2
openssl pkcs12 -export -in signer2.pem -inkey leaf.key "${passin[@]}" "${pass[@]}" -out signer2.p12 \
  -certpbe AES-256-CBC -keypbe AES-256-CBC -macalg sha256

# CRLs: the intermediate's lists the revoked leaf; the root's lists the second intermediate;
# the second intermediate's is empty; a stale one of the intermediate is past its next update.
openssl ca -config interca/ca.cnf -cert inter.pem -keyfile inter.key "${passin[@]}" -revoke revoked.pem 2>/dev/null
openssl ca -config rootca/ca.cnf -cert root.pem -keyfile root.key "${passin[@]}" -revoke inter2.pem 2>/dev/null
crl() {  # ca-folder cert key out [extra]
  openssl ca -gencrl -config "$1/ca.cnf" -cert "$2" -keyfile "$3" "${passin[@]}" "${@:5}" -out "$4.crl.pem" 2>/dev/null
  openssl crl -in "$4.crl.pem" -outform DER -out "$4.crl"
}
crl interca inter.pem inter.key inter
crl rootca root.pem root.key root
crl inter2ca inter2.pem inter2.key inter2
crl interca inter.pem inter.key inter-stale -crl_lastupdate 20200101000000Z -crl_nextupdate 20200201000000Z
# An empty CRL of the intermediate, for a chain whose signer is on no list.
cp interca/index.txt interca/index.keep
: >interca/index.txt
crl interca inter.pem inter.key inter-empty
mv interca/index.keep interca/index.txt

# Names: self-signed certificates whose subject and issuer use the forms the texts are read from.
key name
named() {  # name config subject serial [multi]
  openssl req -new -x509 -config "$2" -key name.key "${passin[@]}" -utf8 ${5:+-multivalue-rdn} -subj "$3" \
    -sha256 -days 365 -set_serial "$4" -extensions plain_ext -out "$1.pem"
  der "$1"
}
named name-plain req.cnf "/C=JP/L=Tokyo/O=Corvane Test/OU=Scanning/CN=Plain Name" 0x05
named name-utf8 req-utf8.cnf "/C=DE/O=Grüße Änderung/CN=Jürgen Müller" 0x01AB
named name-t61 req.cnf "/C=FR/O=Société Générale/CN=Hélène Ñandú" 0x0A1B2C
named name-multi req.cnf "/C=JP/O=Corvane Test/CN=Multi Value+OU=Second Part" 0x7F01 multi
named name-japanese req-utf8.cnf "/C=JP/O=テスト株式会社/CN=山田 太郎" 0x3C
# A self-signed signer with its key.
openssl pkcs12 -export -in name-plain.pem -inkey name.key "${passin[@]}" "${pass[@]}" -out name-plain.p12 \
  -certpbe AES-256-CBC -keypbe AES-256-CBC -macalg sha256

# The older basic-constraints extension: an empty subject-type bit string, and the CA bit set.
key oldbc
openssl req -new -x509 -config req.cnf -key oldbc.key "${passin[@]}" -subj "/CN=Old Constraints Empty" -sha256 \
  -days 365 -set_serial 0x10 -extensions old_bc_empty_ext -out oldbc-empty.pem
der oldbc-empty
openssl req -new -x509 -config req.cnf -key oldbc.key "${passin[@]}" -subj "/CN=Old Constraints CA" -sha256 \
  -days 365 -set_serial 0x11 -extensions old_bc_ca_ext -out oldbc-ca.pem
der oldbc-ca

# A loop: A issued by B, B issued by A.
key loopa
key loopb
openssl req -new -x509 -config req.cnf -key loopb.key "${passin[@]}" -subj "/CN=Loop B" -sha256 -days 365 \
  -set_serial 0x20 -extensions ca_ext -out loopb-self.pem
openssl req -new -config req.cnf -key loopa.key "${passin[@]}" -subj "/CN=Loop A" -out loopa.csr
openssl x509 -req -in loopa.csr -CA loopb-self.pem -CAkey loopb.key "${passin[@]}" -sha256 -days 365 -set_serial 0x21 \
  -extfile req.cnf -extensions ca_ext -out loopa.pem 2>/dev/null
openssl req -new -config req.cnf -key loopb.key "${passin[@]}" -subj "/CN=Loop B" -out loopb.csr
openssl x509 -req -in loopb.csr -CA loopa.pem -CAkey loopa.key "${passin[@]}" -sha256 -days 365 -set_serial 0x22 \
  -extfile req.cnf -extensions ca_ext -out loopb.pem 2>/dev/null
der loopa
der loopb
echo done >complete
