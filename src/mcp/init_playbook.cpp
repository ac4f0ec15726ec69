/*
 * Assembles two Markdown texts for an agent, a step-by-step playbook and an appendix of example
 * manifests. Each is kept as two constant pieces, split at the one spot that is not fixed, the
 * address of the manifest schema, which is worked out when the text is asked for and placed
 * between them. The texts depend on each other: the playbook sends its reader to the appendix, and
 * both describe the same manifest keys, so a change to the format has to be made in both. Nothing
 * is cached or changed between calls.
 */
#include "mcp/init_playbook.hpp"

#include "internal/version/version.hpp"

namespace mcp {

namespace {

// All that stands between the raw string's delimiters reaches the agent as written, line breaks
// and backticks included, so a note to maintainers cannot go inside, and a closing parenthesis
// followed directly by a double quote would end the text early. The blank after "Full schema:" at
// the end is needed, because the address is appended right behind it. The introduction refers to
// the cheat-sheet by its number, Step 4, so renumbering the steps means changing that sentence
// too. The last paragraph speaks of "the appendix below", which is the text of ManifestExamples
// and is not added here: it has to be handed out after this one.
constexpr const char* kPlaybookHead = R"(# Vandrel init playbook (vandrelize this repository)

You, the calling agent, drive this work. The Vandrel MCP server cannot read the local filesystem, so you do the analysis and write the files into the user's repository yourself. The goal: make the current repository (or the project the user named) deployable on Vandrel by producing a validated `vandrel.yaml` and, where needed, a `Dockerfile` — then hand off for deployment.

If an agent skill named `vandrel-manifest` is available, load it for the full manifest schema. The cheat-sheet in Step 4 is the minimum either way.

## Step 1 — Detect

Inspect the repository before writing anything:
- Language and build system, by their usual build files: `package.json`, `go.mod`, `pyproject.toml` / `requirements.txt`, `pom.xml` / `build.gradle`, `Cargo.toml`, `Gemfile`, `composer.json`.
- An existing `docker-compose.yml` / `compose.yaml`: its services map almost one to one onto components.
- An existing `Dockerfile`: reuse it through `docker.file` instead of writing a new one.
- For each service: the port it listens on, the environment variables it reads, and the paths it must keep (persistent volumes).

Decide per service: a public image (`docker.image`, e.g. postgres, redis) or a build from source (`docker.file`). Decide for the whole: one component, or several.

## Step 2 — Feasibility gate (reject early)

Some needs make a repository a poor fit. If you find one, say so plainly and stop; do not fake a manifest:
- Wildcard or dynamic-subdomain ingress: the platform's ingress takes fixed hosts only.
- Access to the Docker host: no host gateway name, no Docker inside Docker, no host bind mounts.
- Linux capabilities or privileges: the v1 manifest has no `cap_add`, `privileged`, devices or sysctls.
- Multicast, raw sockets or host networking.

The best fit is a clean web service with an optional database, cache or worker. In doubt, deploy the smallest viable subset and note what was dropped.

## Step 3 — Generate Dockerfile(s) (build-from-source only)

Write a minimal multi-stage `Dockerfile` only for services that have no suitable public image; reuse one that already works.
- Node.js: `npm ci` in a build stage, `npm run build` if there is a build script, then a slim `node` runtime stage that copies the output and runs `node` on the entry point.
- Python: install the requirements into a virtual environment in a build stage, copy it into a slim `python` runtime stage, start with `gunicorn` / `uvicorn` or the project's own command.
- Go: `go build` with `CGO_ENABLED=0` in a `golang` stage, copy the binary into a distroless or alpine runtime stage.
- Always `EXPOSE` the port and give a plain start command.

The container must listen on `0.0.0.0`, not `127.0.0.1`, so that other components and the ingress can reach it.

## Step 4 — Author `vandrel.yaml`

Write it at the repository root as `vandrel.yaml` (`vandrel.yml` and `vandrel.json` are also accepted). Cheat-sheet of the v1 manifest:
- `version: v1` at the top.
- `components`: a list; every item needs a `name`.
- Container source: `docker` with `image` (a public image), or with `file` (the Dockerfile) and `build-context` (default `.`).
- `ports`: a list of container ports; it makes the component reachable by other components and by ingresses.
- `ingresses`: entries with `host` (required, a fixed subdomain), `port` (required only when the component has several ports), `path` (default `/`) and `sticky` (default `false`). They give public exposure with managed TLS.
- `storage`: entries with `name`, `path`, `size` (such as `10Gi`) and `type` (default standard). Everything outside storage is ephemeral.
- `env`: entries with `name` and one of `value`, `component-ref` (the other component's internal host name; that component must publish `ports`) or `config-ref` (a per-stage config-data value: the place for secrets). `$(VAR)` interpolates variables defined earlier in the list.
- `files`: entries with `path` and `content` or `config-ref`.
- Optional `resources` (`cpu`, `memory`) and `scaling` (`min`, `max`).
- Jobs: `scheduled` (a cron expression, or `@release` to run once per deployment) with `scheduled-timezone` (default `Etc/UTC`).
- Not supported in v1: `cap_add`, `privileged`, `healthcheck`, `depends_on`.

Start from the closest example in the appendix below. Full schema: )";

// The two line breaks at the start end the line that holds the address and leave a blank one
// before the Step 5 heading; without them the heading would run on from the address. The tool
// names are plain text that the compiler does not check against the registered rows, so renaming a
// tool means changing it here as well. The order in (C) matters: config data belongs to a stage,
// so the stage is created first, then its secrets are set, and only then is the release that uses
// them pushed.
constexpr const char* kPlaybookTail = R"(

## Step 5 — Validate

Call `vandrel_validate_manifest` with the manifest text. Fix every error and every warning, validate again, and go on only when it passes clean.

## Step 6 — Hand off (stop here by default)

Summarise for the user: the components, which are built from source and which use a public image, the ingress hosts, the storage, and the `config-ref` secrets the user must set. Deployments create billable resources, so stop here and ask. Then offer two continuations the user may opt into:
- (B) First build — once the user has committed and pushed (the platform builds from the git address): `vandrel_create_project`, `vandrel_push_build`, `vandrel_wait_for_build`.
- (C) Full deploy — (B), then `vandrel_create_stage` (a dev stage, for example), `vandrel_set_config_data` for each `config-ref` secret, `vandrel_push_release`, `vandrel_wait_for_release`; check that the application serves, then report the ingress address.)";

// Ends with a blank for the same reason as the playbook's first piece. It opens with a top-level
// heading of its own, so the appendix reads as a separate document even when it directly follows
// the playbook.
constexpr const char* kExamplesHead = R"(# Appendix — example `vandrel.yaml` manifests

Pick the closest pattern and adapt it; combine pieces as needed. Full schema: )";

// Each fenced block is a whole manifest with its own version line, so that an agent can copy one
// as it stands; the YAML comments are meant for that agent. The examples must obey the playbook's
// own rules. In the web and postgres one, DB_HOST and DB_PASSWORD come before DATABASE_URL because
// $(VAR) sees only earlier variables, db publishes 5432 because a component-ref points at it, and
// both components take db-password so that the two sides agree. Likewise WIKI_DATA_DIR equals the
// storage path. When changing a port, name or path, change its counterparts in the same block.
constexpr const char* kExamplesTail = R"(

## Image-based single service (public image + ingress + storage)

```yaml
version: v1
components:
  - name: wiki
    docker:
      image: ghcr.io/example/wiki:2.5   # a public image: nothing to build
    ports:
      - 3000
    ingresses:
      # Public address: <host>-<stage>-<project>.<platform domain>, with managed TLS.
      - host: wiki
        port: 3000
    storage:
      # Persists across restarts and releases; everything else in the container is ephemeral.
      - name: data
        path: /var/lib/wiki
        size: 5Gi
    env:
      - name: WIKI_DATA_DIR   # point the application at the storage
        value: /var/lib/wiki
```

## Build-from-source single service (`docker.file`)

```yaml
version: v1
components:
  - name: api
    docker:
      file: Dockerfile
      build-context: .   # the default; set a subdirectory in a monorepo
    ports:
      - 8080
    ingresses:
      - host: api
    # Optional extras:
    # resources:
    #   cpu: 500m
    #   memory: 512Mi
    # scaling:
    #   min: 1
    #   max: 3
```

## Multi-component: web (build) + postgres (image)

`component-ref` gives the other component's internal host name (that component must publish `ports`). `config-ref` takes a per-stage config-data value, set with `vandrel_set_config_data`: the place for secrets. `$(VAR)` interpolates a variable defined earlier in the same list.

```yaml
version: v1
components:
  - name: web
    docker:
      file: Dockerfile
    ports:
      - 8000
    ingresses:
      - host: shop
        port: 8000
    env:
      - name: DB_HOST
        component-ref: db        # internal host name of the db component
      - name: DB_PASSWORD
        config-ref: db-password  # a secret, set per stage
      - name: DATABASE_URL       # composed from the two above
        value: postgres://shop:$(DB_PASSWORD)@$(DB_HOST):5432/shop
  - name: db
    docker:
      image: postgres:16
    ports:
      - 5432
    env:
      - name: POSTGRES_USER
        value: shop
      - name: POSTGRES_DB
        value: shop
      - name: POSTGRES_PASSWORD
        config-ref: db-password  # the same secret as the web component's
    storage:
      - name: pgdata
        path: /var/lib/postgresql/data
        size: 10Gi
```

## Scheduled job (cron + injected config file)

A component with `scheduled` runs on a cron schedule (or once per deployment with `@release`) instead of serving, so it has no ports or ingresses. `files` injects configuration, here from a config-data key.

```yaml
version: v1
components:
  - name: report
    docker:
      file: jobs/report/Dockerfile
      build-context: jobs/report
    scheduled: "0 3 * * *"        # every day at 03:00
    scheduled-timezone: Etc/UTC   # the default
    files:
      - path: /etc/report/config.yaml
        config-ref: report-config   # file content from config data
    env:
      - name: REPORT_TOKEN
        config-ref: report-token
```

## Complex Multicomponent

A larger deployment translated from an upstream compose file.

```yaml
version: v1
components:
  - name: cache
    docker:
      image: redis:7
    ports:
      - 6379
    storage:
      - name: cache-data
        path: /data
        size: 1Gi
  - name: db
    docker:
      image: postgres:16
    ports:
      - 5432
    env:
      - name: POSTGRES_USER
        value: app
      - name: POSTGRES_PASSWORD
        config-ref: db-password
    storage:
      - name: db-data
        path: /var/lib/postgresql/data
        size: 20Gi
  - name: search
    docker:
      image: getmeili/meilisearch:v1.8
    ports:
      - 7700
    env:
      - name: MEILI_MASTER_KEY
        config-ref: search-key
    storage:
      - name: search-data
        path: /meili_data
        size: 5Gi
  - name: worker
    docker:
      file: Dockerfile
    command:               # the same image as web, another entry point
      - bundle
      - exec
      - sidekiq
    env:
      - name: REDIS_HOST
        component-ref: cache
      - name: DB_HOST
        component-ref: db
      - name: DB_PASSWORD
        config-ref: db-password
  - name: web
    docker:
      file: Dockerfile
    ports:
      - 3000
    ingresses:
      - host: app
        port: 3000
    storage:
      - name: uploads
        path: /app/public/uploads
        size: 10Gi
    env:
      # Service host names
      - name: REDIS_HOST
        component-ref: cache
      - name: DB_HOST
        component-ref: db
      - name: SEARCH_HOST
        component-ref: search
      # Composed endpoints
      - name: REDIS_URL
        value: redis://$(REDIS_HOST):6379/0
      - name: SEARCH_URL
        value: http://$(SEARCH_HOST):7700
      # Database credentials
      - name: DB_USER
        value: app
      - name: DB_PASSWORD
        config-ref: db-password
      - name: DATABASE_URL
        value: postgres://$(DB_USER):$(DB_PASSWORD)@$(DB_HOST):5432/app
      # Per-stage secrets
      - name: SECRET_KEY_BASE
        config-ref: secret-key-base
      - name: SEARCH_KEY
        config-ref: search-key
```)";

// Both texts take the address from here, so they cannot point to different schemas. The file name
// brings its own slash: the download site is expected without one at its end, or the address would
// contain two in a row. As the site comes from a function call, the address is built at run time
// and cannot be part of the constants.
std::string SchemaAddress() { return version::DownloadSite() + "/vandrel_project_manifest_spec.yaml"; }

}  // namespace

// The pieces are plain character pointers, which cannot be added to each other; the std::string in
// the middle is what makes both additions work. The join reads "Full schema: ", the address, an
// empty line, then "## Step 5". Each call builds a new string, which belongs to the caller.
std::string InitPlaybook() { return kPlaybookHead + SchemaAddress() + kPlaybookTail; }

// Joined in the same way, with the address ending the introduction and the first example's heading
// following after an empty line. The text does not repeat the manifest rules in full, so it is of
// most use together with the playbook's Step 4.
std::string ManifestExamples() { return kExamplesHead + SchemaAddress() + kExamplesTail; }

}  // namespace mcp
