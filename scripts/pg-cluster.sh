#!/usr/bin/env bash
# A throwaway PostgreSQL 15 cluster for the tests: data and Unix socket in DIR, no TCP, trust
# authentication, superuser "postgres", durability switched off for speed.
#
#   scripts/pg-cluster.sh start DIR   prints the environment for the tests:
#                                     set -a; eval "$(scripts/pg-cluster.sh start DIR)"; set +a
#   scripts/pg-cluster.sh stop DIR    stops the cluster and removes DIR
#
# PostgreSQL refuses to run as root, so as root the cluster runs as the OS user "postgres"
# (or "vovotest", created when there is no "postgres").
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
bin=/usr/lib/postgresql/15/bin
port=5432
marker=.vovozidizada-pg-cluster

usage()
{
    echo "usage: $0 start|stop DIR" >&2
    exit 2
}

(($# == 2)) || usage
action=$1
dir=$2

# Runs a command as the cluster's OS user.
as_owner()
{
    if ((EUID == 0)); then
        runuser -u "$owner" -- "$@"
    else
        "$@"
    fi
}

pick_owner()
{
    if ((EUID != 0)); then
        owner=$(id -un)
    elif id postgres >/dev/null 2>&1; then
        owner=postgres
    else
        id vovotest >/dev/null 2>&1 || useradd --system --no-create-home --shell /usr/sbin/nologin vovotest
        owner=vovotest
    fi
}

start()
{
    if [[ ! -x $bin/initdb ]]; then
        "$here/build.sh" --tests --no-build >&2
    fi
    pick_owner

    mkdir -p "$dir"
    dir=$(cd "$dir" && pwd)
    if [[ -n $(ls -A "$dir") ]]; then
        echo "$dir is not empty" >&2
        exit 1
    fi
    touch "$dir/$marker"
    mkdir "$dir/socket"
    if ((EUID == 0)); then
        chown -R "$owner:" "$dir"
    fi
    if ! as_owner test -w "$dir"; then
        echo "$owner cannot write to $dir (is a parent folder closed to it?)" >&2
        exit 1
    fi

    as_owner "$bin/initdb" -D "$dir/data" -U postgres --auth=trust --no-sync -E UTF8 --locale=C.UTF-8 \
        >"$dir/initdb.log" 2>&1 || {
        cat "$dir/initdb.log" >&2
        exit 1
    }
    # The superuser gets in without a password; every other role must give its own, so that the
    # tests can see a wrong password refused.
    cat >"$dir/data/pg_hba.conf" <<HBA
local all postgres trust
local all all scram-sha-256
HBA
    cat >>"$dir/data/postgresql.conf" <<CONF
listen_addresses = ''
port = $port
unix_socket_directories = '$dir/socket'
max_connections = 300
fsync = off
synchronous_commit = off
full_page_writes = off
wal_level = minimal
max_wal_senders = 0
max_wal_size = 1GB
checkpoint_timeout = 30min
autovacuum = off
shared_buffers = 128MB
CONF
    as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 start >/dev/null || {
        cat "$dir/server.log" >&2
        exit 1
    }

    echo "VOVOZIDIZADA_PGHOST=$dir/socket"
    echo "VOVOZIDIZADA_PGPORT=$port"
    echo "VOVOZIDIZADA_PGUSER=postgres"
}

stop()
{
    [[ -d $dir ]] || return 0
    # Only a folder this script laid out is removed.
    if [[ ! -e $dir/$marker ]]; then
        echo "$dir was not made by $0; left as it is" >&2
        exit 1
    fi
    pick_owner
    if [[ -f $dir/data/postmaster.pid ]]; then
        as_owner "$bin/pg_ctl" -D "$dir/data" -m immediate -w -t 60 stop >/dev/null || true
    fi
    rm -rf "$dir"
}

case $action in
start) start ;;
stop) stop ;;
*) usage ;;
esac
